#!/bin/bash
# Builds the fuzz targets with clang, ASan and UBSan, seeds them from the test
# fixtures and the sample campaign, and runs each for a bounded time.
#   fuzz/run.sh [seconds per target] [build dir] [target...]
# Every target by default: the table modes, the solver logs, the formulas with
# their models, the wrapped runs with their side files, and results tables.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${2:-$root/build-fuzz}"
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_modes fuzz_report fuzz_formula fuzz_wrappers fuzz_tables)
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVEX_SANITIZE=ON -DQUORVEX_FUZZ=ON -DQUORVEX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
fixtures="$root/tests/fixtures"

# Every solver's real logs, each under a name of its own.
seed_logs() {
    find "$fixtures" "$root/examples/campaign" -type f -name '*_*.txt' ! -name '*.var.txt' ! -name '*.watcher.txt' \
        ! -name '*.runexec.txt' -exec cp {} "$1/" \;
    find "$fixtures" -type f -name 'result_*' -path '*/*/*' | while read -r log; do
        cp "$log" "$1/$(basename "$(dirname "$log")")-$(basename "$log")"
    done
}

# A few logs compressed, read through the decompressor.
seed_compressed_logs() {
    local log n=0
    for log in "$fixtures"/report/cadical/result_*.txt "$fixtures"/report/wrapped/runsolver-cadical/result_trivial-sat.txt; do
        [ -f "$log" ] || continue
        n=$((n + 1))
        command -v gzip >/dev/null && gzip -c "$log" >"$1/compressed-$n.txt.gz"
        command -v xz >/dev/null && xz -c "$log" >"$1/compressed-$n.txt.xz"
        command -v bzip2 >/dev/null && bzip2 -c "$log" >"$1/compressed-$n.txt.bz2"
        command -v zstd >/dev/null && zstd -q -c "$log" >"$1/compressed-$n.txt.zst"
    done
    return 0
}

# fuzz_formula's inputs: FLAGS, the answer and model lines of the instance's
# logs (apart by \x01), \0, the formula as stored (plain or compressed).
seed_formulas() {
    local formula name stem flags n=0
    find "$fixtures" -type f -name '*.cnf*' | sort | while read -r formula; do
        name="$(basename "$formula")"
        stem="${name%%.cnf*}"
        n=$((n + 1))
        for flags in '\x00' '\x45' '\xc9'; do
            {
                printf "$flags"
                local first=1
                find "$fixtures" -type f -name "result_$stem.txt" | sort | head -n 3 | while read -r log; do
                    [ "$first" = 1 ] || printf '\x01'
                    first=0
                    grep -aE $'^([0-9.]+/[0-9.]+\t)?(s|v) ' "$log" || true
                done
                printf '\0'
                cat "$formula"
            } >"$1/formula-$n-$stem-$(printf "$flags" | od -An -tx1 | tr -d ' ')"
        done
    done
}

# fuzz_wrappers' inputs: SIDES, BLOCK, the log, \x1e, its var file, watcher
# report and runexec.txt (the bits of SIDES say which exist).
seed_wrapped() {
    local log dir base side mask n=0
    find "$fixtures" -type f -path '*/wrapped/*' -name 'result_*.txt' ! -name '*.var.txt' ! -name '*.watcher.txt' \
        ! -name '*.runexec.txt' | sort | while read -r log; do
        dir="$(dirname "$log")"
        base="$(basename "$log" .txt)"
        mask=0
        if [ -f "$dir/$base.var.txt" ]; then mask=$((mask | 1)); fi
        if [ -f "$dir/$base.watcher.txt" ]; then mask=$((mask | 2)); fi
        if [ -f "$dir/$base.runexec.txt" ]; then mask=$((mask | 4)); fi
        n=$((n + 1))
        {
            printf "\\x0$mask\\x$(printf %02x $((n % 97)))"
            cat "$log"
            for side in var watcher runexec; do
                printf '\x1e'
                if [ -f "$dir/$base.$side.txt" ]; then cat "$dir/$base.$side.txt"; fi
            done
        } >"$1/wrapped-$n-$(basename "$dir")-$base"
    done
}

# And campaign archives (SIDES bit 6): a few small wrapped files, tarred,
# compressed and zipped.
seed_archives() {
    local files=(runsolver-cadical/result_bad-literal.txt runsolver-cadical/result_bad-literal.var.txt
        runexec-cadical/result_empty.txt runexec-cadical/result_empty.runexec.txt)
    local work
    work="$(mktemp -d)"
    tar -C "$fixtures/report/wrapped" -b 1 -cf "$work/camp.tar" "${files[@]}"
    command -v gzip >/dev/null && gzip -c "$work/camp.tar" >"$work/camp.tar.gz"
    command -v xz >/dev/null && xz -c "$work/camp.tar" >"$work/camp.tar.xz"
    command -v zstd >/dev/null && zstd -q -c "$work/camp.tar" >"$work/camp.tar.zst"
    (cd "$fixtures/report/wrapped" && python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    [z.write(f) for f in sys.argv[2:]]' "$work/camp.zip" "${files[@]}") 2>/dev/null || true
    local archive
    for archive in "$work"/camp.*; do
        { printf '\x40\x11'; cat "$archive"; } >"$1/archive-$(basename "$archive")"
    done
    rm -rf "$work"
}

# Results tables: the competition's, a report's runs.csv, faulty ones of the tests, BenchExec's results.
seed_tables() {
    local table n=0
    for table in "$fixtures"/competition-2024/*.csv "$fixtures"/report/tables/*.csv; do
        [ -f "$table" ] || continue
        n=$((n + 1))
        head -c 4000 "$table" >"$1/table-$n.csv"
    done
    [ -f "$root/build/sample-report/runs.csv" ] && head -c 4000 "$root/build/sample-report/runs.csv" >"$1/runs.csv"
    for table in "$fixtures"/report/benchexec/*.xml "$fixtures"/report/benchexec/*.gz; do
        n=$((n + 1))
        head -c 4000 "$table" >"$1/table-$n.xml"
    done
    printf 'campaign,instance,solver,status,time_s,wall_s,memory_mb,conflicts,decisions,propagations,log,reason,model,check,family\nc,"x,1",s,SAT,1.5,,,,,,"a\nb",out of time at 5 s,,,f\n' >"$1/runs-quoted.csv"
}

for target in "${targets[@]}"; do
    corpus="$build/$target-corpus"
    mkdir -p "$corpus"
    max_len=4096
    case "$target" in
        fuzz_modes) seed_logs "$corpus" ;;
        fuzz_report) seed_logs "$corpus"; seed_compressed_logs "$corpus" ;;
        fuzz_formula) seed_formulas "$corpus"; max_len=8192 ;;
        fuzz_wrappers) seed_wrapped "$corpus"; seed_archives "$corpus"; max_len=8192 ;;
        fuzz_tables) seed_tables "$corpus"; max_len=8192 ;;
    esac
    cp "$root"/fuzz/regressions/"$target"/* "$corpus/" 2>/dev/null || true
    "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 \
        -artifact_prefix="$build/$target-" "$corpus"
done
