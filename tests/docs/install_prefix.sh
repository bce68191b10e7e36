#!/bin/sh
# cmake --install under a fresh prefix puts there exactly the programs, their
# man pages (gzipped, the same text as man/), the copyright file and the pandas
# loader, and the installed quorvex runs.
# usage: install_prefix.sh CMAKE BUILD_DIR SOURCE_DIR "PROGRAM;PROGRAM..."
set -u
cmake=$1 build=$2 source=$3 programs=$(echo "$4" | tr ';' ' ')
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix with blank"
status=0
fail() { echo "FAIL: $*"; status=1; }

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"; fail "cmake --install exited non-zero"; exit 1; }

{
    for program in $programs; do
        echo "bin/$program"
        echo "share/man/man1/$program.1.gz"
    done
    echo share/doc/quorvex/copyright
    echo share/doc/quorvex/examples/load_tables.py
} | sort >"$work/expected"
(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) >"$work/installed"
diff -u "$work/expected" "$work/installed" >"$work/diff" || { cat "$work/diff"; fail "installed files differ from the expected ones"; }

for program in $programs; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
    page="$prefix/share/man/man1/$program.1.gz"
    [ -f "$page" ] || continue
    gzip -dc "$page" | cmp -s - "$source/man/$program.1" || fail "$program.1.gz is not man/$program.1"
done
cmp -s "$prefix/share/doc/quorvex/copyright" "$source/packaging/copyright" || fail "copyright differs"

first=$("$prefix/bin/quorvex" -h | head -n 1)
[ "$first" = "quorvex: data collector for SAT applications" ] || fail "installed quorvex -h printed: $first"
exit $status
