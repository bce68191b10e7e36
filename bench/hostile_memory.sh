#!/bin/bash
# Peak memory of both programs on small hostile inputs, against the bounds
# they keep: a compressed log holding one 3 GB line, a log without a newline,
# and SAT logs whose "v" lines name variable 2^30 and 2^40, with formulas to
# check them against and without. Usage: hostile_memory.sh QUORVEX QUORVEX_REPORT [FOLDER]
set -euo pipefail
quorvex=$(realpath "$1") report=$(realpath "$2")
work=${3:-$(mktemp -d)}
mkdir -p "$work"
cd "$work"

peak() {  # peak resident memory in MB and the exit status of the command
    local out status
    out=$(/usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1) && status=0 || status=$?
    printf '%8.1f MB  exit %s' "$(echo "$out / 1024" | bc -l)" "$status"
}

rm -rf line model nonl
mkdir -p line model/camp model/cnf nonl
# One line of 3 GB, compressed to some 100 KB.
if [ ! -s line/result_long.txt.zst ]; then
    { printf 'c CaDiCaL Version 1.5\ns SATISFIABLE\nv '; head -c 3000000000 /dev/zero | tr '\0' '1'; printf ' 0\n'; } |
        zstd -q -19 -T0 -o line/result_long.txt.zst
fi
for i in $(seq 1 8); do
    printf 'c CaDiCaL Version 1.5\ns SATISFIABLE\nv 1 -2 1073741824 -1099511627776 0\n' > "model/camp/result_f$i.txt"
done
printf 'p cnf 2 1\n1 2 0\n' > model/cnf/f1.cnf
head -c 1000000000 /dev/zero | tr '\0' 'x' > nonl/result_nonl.txt

echo "quorvex-report, a .zst log of one 3 GB line:             $(peak "$report" -q -o out-line line)"
echo "quorvex-report --cnf, 8 logs naming variables 2^30, 2^40: $(peak "$report" -q -o out-model --cnf model/cnf model/camp)"
echo "quorvex -s, a 1 GB log without a newline:                $(peak "$quorvex" nonl -s t)"
echo "for scale, cat of the 1 GB log:                          $(peak cat nonl/result_nonl.txt)"
