#!/bin/bash
# Builds the fuzz targets with clang, ASan and UBSan, seeds them from the test
# fixtures and the sample campaign, and runs each for a bounded time.
#   fuzz/run.sh [seconds per target] [build dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${2:-$root/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVEX_SANITIZE=ON -DQUORVEX_FUZZ=ON -DQUORVEX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_modes fuzz_report
# The table modes' corpus: the logs they read; the report's: every solver's real logs.
for target in fuzz_modes fuzz_report; do
    corpus="$build/$target-corpus"
    mkdir -p "$corpus"
    find "$root/tests/fixtures" "$root/examples/campaign" -type f -name '*_*.txt' -exec cp {} "$corpus/" \;
    find "$root/tests/fixtures" -type f -name 'result_*' -path '*/*/*' | while read -r log; do
        cp "$log" "$corpus/$(basename "$(dirname "$log")")-$(basename "$log")"
    done
    cp "$root"/fuzz/regressions/* "$corpus/" 2>/dev/null || true
    "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$corpus"
done
