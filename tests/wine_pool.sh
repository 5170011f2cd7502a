#!/usr/bin/env bash
# Stands in for wine while the Windows tests run side by side: each wine server serialises the
# system calls of every program of its prefix, so a program gets a prefix that no other test
# uses just then, the first free one of KARTOTEKA_WINE_PREFIXES (separated by ':'), kept for as
# long as it runs (a lock in the prefix says so). A prefix named in WINEPREFIX, or no pool at
# all, runs as wine would.
#
#   wine_pool.sh ARGUMENTS        (as wine, found first on PATH under the name wine)
set -uo pipefail

real=${KARTOTEKA_REAL_WINE:?wine_pool.sh: KARTOTEKA_REAL_WINE names the real wine}
if [[ -n "${WINEPREFIX:-}" || -z "${KARTOTEKA_WINE_PREFIXES:-}" ]]; then
    exec "$real" "$@"
fi
IFS=: read -r -a pool <<<"$KARTOTEKA_WINE_PREFIXES"
chosen=
for prefix in "${pool[@]}"; do
    exec 9>"$prefix/.kartoteka-pool.lock"
    if flock -n 9; then
        chosen=$prefix
        break
    fi
    exec 9>&-
done
# More programs than prefixes at once: this one shares one rather than wait for it.
[[ -n "$chosen" ]] || chosen=${pool[$$ % ${#pool[@]}]}
# Not handed the lock: the helpers wine starts and leaves running would hold it. A signal that
# ends this script (a test's time ran out) ends the program too.
WINEPREFIX=$chosen "$real" "$@" 9>&- &
program=$!
trap 'kill -TERM "$program" 2>/dev/null' TERM INT HUP
status=0
wait "$program" || status=$?
# Interrupted by the trap: the program's own status comes when it has ended.
while kill -0 "$program" 2>/dev/null; do
    status=0
    wait "$program" || status=$?
done
exit "$status"
