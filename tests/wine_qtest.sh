#!/usr/bin/env bash
# Runs a Qt Test program for Windows under wine. What such a program writes to its standard
# output does not reach a Unix pipe or file there, so its log goes to a file, shown afterwards.
set -u
program=${1:?usage: wine_qtest.sh PROGRAM.EXE [ARGUMENTS]}
shift
log=$(mktemp "${TMPDIR:-/tmp}/kartoteka-qtest.XXXXXX")
status=0
wine "$program" -o "$log,txt" "$@" || status=$?
cat "$log"
rm -f "$log"
exit "$status"
