#!/bin/sh
# Runs every table of quorvex on a copy of the sample campaign and shows the tables.
set -e
quorvex="$1"
campaign="$2"
"$quorvex" "$campaign" -v -s all -stats all -bmc all -p all -cnf all
for table in all.csv stats_all.csv bmc_all.csv reductions_all.csv cnf_all.csv; do
    echo
    echo "== $campaign/$table"
    cat "$campaign/$table"
done
