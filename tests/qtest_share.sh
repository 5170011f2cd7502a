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

# A line is "Class function" or "Class function data tag"; the tag may hold spaces.
list=$("${run[@]}" -datatags) || { echo "qtest_share: listing the tests failed" >&2; exit 1; }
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
