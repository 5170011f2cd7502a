#!/usr/bin/env bash
# Runs a Qt Test program for Windows under wine. What such a program writes to its standard
# output does not reach a Unix pipe or file there, so its log goes to a file, shown afterwards.
set -u
program=${1:?usage: wine_qtest.sh PROGRAM.EXE [ARGUMENTS]}
shift
log=$(mktemp "${TMPDIR:-/tmp}/kartoteka-qtest.XXXXXX")
status=0
# The list of test functions and rows (tests/qtest_share.sh) is printed, not logged: it goes
# to a file, which does reach the Unix side.
if [[ "${1:-}" == -datatags ]]; then
    wine "$program" -datatags </dev/null >"$log" 2>/dev/null || status=$?
    cat "$log"
    rm -f "$log"
    exit "$status"
fi
# Wine's own helpers (the desktop, the services) may be started by this program and live on;
# handed no pipe of ours, they cannot keep ctest waiting for its end once the test is over.
wine "$program" -o "$log,txt" "$@" </dev/null >/dev/null 2>&1 || status=$?
cat "$log"
rm -f "$log"
exit "$status"
