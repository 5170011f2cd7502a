#!/usr/bin/env bash
# Runs a Qt Test program for Windows under wine. What such a program writes to its standard
# output does not reach a Unix pipe or file there, so its log goes to a file, shown afterwards.
# Wine's own messages (why it could not start the program, or why the program died before its
# first line) are kept beside it and shown when the program fails. A program that runs longer
# than KARTOTEKA_WINE_TEST_SECONDS (840 unless told, within ctest's 900) is ended, and its log
# so far is shown, with what it was doing.
set -u
program=${1:?usage: wine_qtest.sh PROGRAM.EXE [ARGUMENTS]}
shift
log=$(mktemp "${TMPDIR:-/tmp}/kartoteka-qtest.XXXXXX")
messages=$(mktemp "${TMPDIR:-/tmp}/kartoteka-wine.XXXXXX")
trap 'rm -f "$log" "$messages"' EXIT
status=0
# Wine's messages, when the program failed; an empty log says that the program never ran.
tell() {
    [[ $status -ne 0 ]] || return 0
    [[ -s "$log" ]] || echo "wine_qtest: the program wrote no log (exit status $status)"
    if [[ -s "$messages" ]]; then
        echo "wine_qtest: what wine said:"
        cat "$messages"
    fi
}
# The list of test functions and rows (tests/qtest_share.sh) is printed, not logged: it goes
# to a file, which does reach the Unix side.
if [[ "${1:-}" == -datatags ]]; then
    wine "$program" -datatags </dev/null >"$log" 2>"$messages" || status=$?
    cat "$log"
    tell >&2
    exit "$status"
fi
# Wine's own helpers (the desktop, the services) may be started by this program and live on;
# handed no pipe of ours, they cannot keep ctest waiting for its end once the test is over.
seconds=${KARTOTEKA_WINE_TEST_SECONDS:-840}
timeout --kill-after=10 "$seconds" wine "$program" -o "$log,txt" "$@" </dev/null >/dev/null \
    2>"$messages" || status=$?
cat "$log"
if [[ $status -eq 124 || $status -eq 137 ]]; then
    echo "wine_qtest: ended after $seconds s: the log above stops where the program waited"
fi
tell
exit "$status"
