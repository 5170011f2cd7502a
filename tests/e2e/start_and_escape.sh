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

# shellcheck source=virtual_display.sh
source "$(dirname "${BASH_SOURCE[0]}")/virtual_display.sh"
start_virtual_display "$work"

# Waits for a shown window whose title is exactly $1 and prints its id.
wait_for_window() {
    local found=""
    for _ in $(seq 1 200); do
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        [[ -n "$found" ]] && break
        sleep 0.1
    done
    if [[ -z "$found" ]]; then
        echo "no window titled '$1' appeared" >&2
        cat "$work/app.log" >&2
        return 1
    fi
    echo "$found"
}

# As a user would: point at the window, give it the focus, press the key.
press() {
    xdotool mousemove --window "$1" 20 20 2>/dev/null || true
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key "$2"
}

# Presses Escape in the main window; the program must end, with exit code 0.
end_with_escape() {
    press "$1" Escape
    for _ in $(seq 1 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$app_pid" 2>/dev/null; then
        echo "the program did not end on Escape" >&2
        return 1
    fi
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    if [[ $status -ne 0 ]]; then
        echo "exit code $status, expected 0" >&2
        cat "$work/app.log" >&2
        return 1
    fi
}

# First start in an empty directory.
mkdir "$work/first" && cd "$work/first"
"$program" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(wait_for_window Form1)
if [[ ! -f data.txt || -s data.txt ]]; then
    echo "data.txt should exist and be empty after the first start" >&2
    exit 1
fi
end_with_escape "$window"
echo "e2e: started, created an empty data.txt, ended with 0 on Escape"

# A data.txt that cannot be read: the message box comes first, captioned with the
# program's name, and start-up goes on once it is answered.
mkdir -p "$work/blocked/data.txt" && cd "$work/blocked"
"$program" >"$work/app.log" 2>&1 &
app_pid=$!
box=$(wait_for_window kartoteka)
if xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1; then
    echo "the main window was shown before the message box" >&2
    exit 1
fi
press "$box" Return
window=$(wait_for_window Form1)
end_with_escape "$window"
echo "e2e: the failure was shown in a box titled kartoteka before the main window"
