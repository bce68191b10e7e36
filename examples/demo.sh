#!/bin/sh
# Runs every table of quorvex on a copy of the sample campaign and shows the
# tables; given quorvex-report and a folder, reports on the same copy and
# shows its summary.
# usage: demo.sh QUORVEX CAMPAIGN [QUORVEX_REPORT REPORT_DIR]
set -e
quorvex="$1"
campaign="$2"
"$quorvex" "$campaign" -v -s all -stats all -bmc all -p all -cnf all
for table in all.csv stats_all.csv bmc_all.csv reductions_all.csv cnf_all.csv; do
    echo
    echo "== $campaign/$table"
    cat "$campaign/$table"
done
[ $# -ge 4 ] || exit 0
report="$3"
out="$4"
# The sample's model-checker runs had a 600 s limit; the tables just written
# are .csv files, which quorvex-report never reads as logs.
echo
echo "== quorvex-report -t 600 -o $out $campaign"
"$report" -q -t 600 -o "$out" "$campaign"
echo
echo "== $out/summary.csv"
cat "$out/summary.csv"
echo
echo "The whole report: $out/index.html (runs.csv, cactus.svg beside it)"
