#!/usr/bin/env bash
# Runs one share of a Qt Test program: of its test functions and data rows, as -datatags lists
# them, every COUNT-th from the INDEX-th on (counted from 0), named on the command line. What
# comes before the program (wine_qtest.sh) runs it.
#
#   qtest_share.sh INDEX COUNT [RUNNER] PROGRAM
set -euo pipefail
index=${1:?usage: qtest_share.sh INDEX COUNT [RUNNER] PROGRAM}
count=${2:?usage: qtest_share.sh INDEX COUNT [RUNNER] PROGRAM}
shift 2
run=("$@")

# A line is "Class function" or "Class function data tag"; the tag may hold spaces. Every share
# of a program needs the same list: the first to come makes it beside the program, and the
# others, which ctest starts with it, wait for it and read it, rather than start the program
# once more (under wine a start costs seconds). A program built anew is listed anew.
program=${run[${#run[@]}-1]}
listed="$program.datatags"
exec 9>"$listed.lock"
flock 9
if [[ ! -s "$listed" || "$program" -nt "$listed" ]]; then
    # Not handed the lock: a helper the program starts and leaves running (wine's server) would
    # hold it for as long as it lives.
    "${run[@]}" -datatags 9>&- >"$listed.new" ||
        { rm -f "$listed.new"; echo "qtest_share: listing the tests failed" >&2; exit 1; }
    mv -f "$listed.new" "$listed"
fi
exec 9>&-
list=$(<"$listed")
# A tag beyond ASCII cannot be named on a Windows command line, which is in the ANSI code
# page: such a function is one item, all its rows together.
whole=" $(LC_ALL=C awk '/[^ -~\r]/ { print $2 }' <<<"$list" | sort -u | tr '\n' ' ')"
functions=()
tags=()
while IFS= read -r line; do
    line=${line%$'\r'}
    read -r _ function tag <<<"$line" || true
    [[ -n "${function:-}" ]] || continue
    functions+=("$function")
    tags+=("${tag:-}")
done <<<"$list"

chosen=()
n=0
last=
for i in "${!functions[@]}"; do
    function=${functions[$i]}
    if [[ "$whole" == *" $function "* ]]; then
        [[ "$function" != "$last" ]] || continue
        item=$function
    else
        item=$function${tags[$i]:+:${tags[$i]}}
    fi
    last=$function
    (( n % count == index )) && chosen+=("$item")
    n=$((n + 1))
done

if [[ ${#chosen[@]} -eq 0 ]]; then
    echo "qtest_share: share $index of $count holds none of the $n tests"
    exit 0
fi
exec "${run[@]}" "${chosen[@]}"
