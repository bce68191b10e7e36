#!/bin/sh
# Every man page given formats without a single groff warning, and man(1)
# renders it without one either. Exit 77 (skipped) when groff is missing.
command -v groff >/dev/null 2>&1 || { echo "groff is not installed"; exit 77; }
status=0
for page in "$@"; do
    out=$(groff -man -ww -z "$page" 2>&1)
    if [ -n "$out" ]; then
        echo "groff -man -ww -z $page:"
        echo "$out"
        status=1
    fi
    if command -v man >/dev/null 2>&1; then
        out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        if [ -n "$out" ]; then
            echo "man --warnings -l $page:"
            echo "$out"
            status=1
        fi
    fi
done
exit $status
