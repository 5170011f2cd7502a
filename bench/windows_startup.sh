#!/usr/bin/env bash
# Start-up to the shown main window with a catalogue of 100,000 entries: kartoteka.exe under
# wine beside the Linux program, in one virtual X server, the same file, in turns. The time is
# from the start until the window is mapped, as xdotool sees it; wine's own start is measured
# as well, with an empty data.txt, so that the catalogue's share can be told apart.
#
#   bench/windows_startup.sh KARTOTEKA.EXE LINUX-KARTOTEKA [ROUNDS]
set -euo pipefail

exe=${1:?usage: windows_startup.sh KARTOTEKA.EXE LINUX-KARTOTEKA [ROUNDS]}
linux=${2:?usage: windows_startup.sh KARTOTEKA.EXE LINUX-KARTOTEKA [ROUNDS]}
rounds=${3:-7}
entries=100000

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 200); do
    [[ -n "$(tr -dc 0-9 <"$work/display")" ]] && break
    sleep 0.1
done
export DISPLAY=":$(tr -dc 0-9 <"$work/display")"
unset QT_QPA_PLATFORM
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# As a Russian Windows; env keeps this shell from trying to switch to that locale.
wine=(env LC_ALL=ru_RU.UTF-8 wine)
"${wine[@]}" wineboot --init >/dev/null 2>&1

mkdir "$work/full" "$work/empty"
: >"$work/empty/data.txt"
awk -v n="$entries" 'BEGIN { for (i = 0; i < n; i++)
    printf "Name of the disk %d\r\nDisk %d\r\n%02d.%02d.%04d\r\n", i, i % 97, 1 + i % 28, 1 + i % 12, 1990 + i % 30 }' \
    >"$work/full/data.txt"

# Milliseconds from the start until Form1 is shown; then the program is ended.
startup_ms() {
    local folder=$1
    shift
    local begin end pid
    begin=$(date +%s%N)
    (cd "$folder" && exec "$@") >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1; do
        sleep 0.005
    done
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # Until the window is gone, so that the next round does not see it.
    while xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1; do
        sleep 0.01
    done
    echo $(((end - begin) / 1000000))
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# Once each first, so that caches are warm.
startup_ms "$work/full" "${wine[@]}" "$exe" >/dev/null
startup_ms "$work/full" "$linux" >/dev/null
: >"$work/wine-full"
: >"$work/wine-empty"
: >"$work/linux-full"
for _ in $(seq 1 "$rounds"); do
    startup_ms "$work/full" "${wine[@]}" "$exe" >>"$work/wine-full"
    startup_ms "$work/empty" "${wine[@]}" "$exe" >>"$work/wine-empty"
    startup_ms "$work/full" "$linux" >>"$work/linux-full"
done
wine_full=$(median <"$work/wine-full")
wine_empty=$(median <"$work/wine-empty")
linux_full=$(median <"$work/linux-full")
size=$(stat -c %s "$work/full/data.txt")
echo "start-up to the shown main window, $entries entries ($((size / 1024)) KiB), median of $rounds:"
echo "  kartoteka.exe under wine: $wine_full ms (with an empty data.txt: $wine_empty ms)"
echo "  Linux kartoteka:          $linux_full ms"
