#!/bin/sh
# The include direction of docs/architecture.md: common/ includes nothing of
# the project outside itself; the sources, formats, wrappers and formulas
# never include scoring or outputs; scoring never includes outputs.
root=${1:?usage: include_direction.sh SOURCE_DIR}
src=$root/src
status=0
# The folder (under src/) that holds a header, by its file name.
where() {
    find "$src" -name "$1" -print | head -1 | sed "s|^$src/||; s|/[^/]*$||"
}
check() {  # room, forbidden folders (a space-separated list of prefixes under src/)
    room=$1
    shift
    for file in $(find "$src/$room" -maxdepth 1 -name '*.cpp' -o -maxdepth 1 -name '*.hpp'); do
        for header in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
            folder=$(where "$header")
            [ -n "$folder" ] || continue
            for forbidden in "$@"; do
                case "$folder" in
                "$forbidden" | "$forbidden"/*)
                    echo "${file#$root/} includes $header ($folder/)"
                    status=1
                    ;;
                esac
            done
        done
    done
}
check common quorvex report
for room in campaign formats wrappers formulas; do check report/$room report/scoring report/output; done
check report/scoring report/output
exit $status
