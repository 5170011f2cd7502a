#!/usr/bin/env bash
# Starts the real program under a virtual X server in an empty directory, as a user would:
# it must create an empty data.txt, show its main window, and end with exit code 0 on Escape.
set -euo pipefail

program=${1:?usage: start_and_escape.sh PATH-TO-KARTOTEKA}
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Let the server pick a free display number and tell us.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
number=""
for _ in $(seq 1 200); do
    number=$(tr -dc 0-9 <"$work/display")
    [[ -n "$number" ]] && break
    sleep 0.1
done
[[ -n "$number" ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$number"
unset QT_QPA_PLATFORM

cd "$work"
"$program" >"$work/app.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 1 200); do
    window=$(xdotool search --name '^Form1$' 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
done
if [[ -z "$window" ]]; then
    echo "the main window never appeared" >&2
    cat "$work/app.log" >&2
    exit 1
fi

if [[ ! -f data.txt || -s data.txt ]]; then
    echo "data.txt should exist and be empty after the first start" >&2
    exit 1
fi

# As a user would: point at the window, give it the focus, press the key.
xdotool mousemove --window "$window" 100 100 2>/dev/null || true
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Escape
status=0
for _ in $(seq 1 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    echo "the program did not end on Escape" >&2
    exit 1
fi
wait "$app_pid" || status=$?
app_pid=""
if [[ $status -ne 0 ]]; then
    echo "exit code $status, expected 0" >&2
    cat "$work/app.log" >&2
    exit 1
fi
echo "e2e: started, created an empty data.txt, ended with 0 on Escape"
