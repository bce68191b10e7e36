#!/bin/bash
# Two quorvex-report binaries on the same inputs must write the same bytes:
# every file of the report folder, stdout, stderr and the exit status, on each
# fixture campaign alone, on all of them at once (with and without -t and on
# one thread), on the checked fixtures with --cnf and --meta, on the example
# campaign, and on any further campaign folders given (a generated study).
#
#   same_reports.sh OLD NEW [CAMPAIGN...]
set -u
old=$(realpath "$1") new=$(realpath "$2")
shift 2
here=$(cd "$(dirname "$0")/.." && pwd)
fixtures=$here/tests/fixtures
work=$(mktemp -d /tmp/same-reports.XXXXXX)
trap 'rm -rf "$work"' EXIT
cases=0 differ=0

# One case: both binaries write into the same path in turn (the page names it), then whole folders are compared.
compare() {
    local name=$1
    shift
    cases=$((cases + 1))
    rm -rf "$work/out" "$work/old"
    (cd "$work" && "$old" -q -o "$work/out" "$@" >"$work/old.stdout" 2>"$work/old.stderr"; echo $? >"$work/old.status")
    [ -d "$work/out" ] && mv "$work/out" "$work/old"
    (cd "$work" && "$new" -q -o "$work/out" "$@" >"$work/new.stdout" 2>"$work/new.stderr"; echo $? >"$work/new.status")
    local bad=""
    for f in stdout stderr status; do
        cmp -s "$work/old.$f" "$work/new.$f" || bad="$bad $f"
    done
    if [ -d "$work/old" ] || [ -d "$work/out" ]; then
        diff -r -q "$work/old" "$work/out" >"$work/diff" 2>&1 || bad="$bad files($(tr '\n' ' ' <"$work/diff"))"
    fi
    if [ -n "$bad" ]; then
        differ=$((differ + 1))
        echo "DIFFER: $name:$bad"
    fi
}

for dir in $(find "$fixtures" -type f \( -name 'result_*' -o -name '*.log' -o -name '*.txt' \) -printf '%h\n' | sort -u); do
    compare "${dir#"$fixtures"/}" "$dir"
done
campaigns=$(find "$fixtures/report" "$fixtures/solver-logs" -mindepth 1 -maxdepth 1 -type d | sort)
# shellcheck disable=SC2086
compare "all fixtures" $campaigns
# shellcheck disable=SC2086
compare "all fixtures -t 60" -t 60 $campaigns
# shellcheck disable=SC2086
compare "all fixtures -j 1" -j 1 $campaigns
checked=$fixtures/report/checked
compare "checked --cnf --meta" --cnf "$checked/formulas" --meta "$checked/meta.csv" \
    "$checked/cadical" "$checked/cryptominisat" "$checked/picosat"
compare "checked --meta" --meta "$checked/meta.csv" "$checked/cadical" "$checked/cryptominisat" "$checked/picosat"
compare "examples" "$here/examples/campaign"
compare "wrapped" "$fixtures/report/wrapped/campaign"
if [ $# -gt 0 ]; then
    compare "given campaigns" -t 300 "$@"
fi
echo "$cases cases, $differ differ"
[ "$differ" -eq 0 ]
