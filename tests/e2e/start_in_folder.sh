#!/usr/bin/env bash
# Starts the real program with a folder, or its data.txt, as its argument, under a virtual X
# server: it works in that folder; --help and --version print and end with 0, and a wrong
# command line ends with 2, all without a display; a folder that is not there, or a file other
# than a data.txt, is said in the message box, and its OK ends the program with 1.
# Nothing is ever made in the folder the program was started in, nor beside the argument.
set -euo pipefail

program=$(realpath "${1:?usage: start_in_folder.sh PATH-TO-KARTOTEKA}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e folder: $*" >&2
    [[ -f "$work/app.log" ]] && cat "$work/app.log" >&2
    exit 1
}

# The folders: where the program is started (kept empty), a catalogue with a name of spaces
# and Cyrillic, a folder without one yet, and a file that is no catalogue.
mkdir "$work/start" "$work/catalogues"
films="$work/catalogues/Фильмы и музыка"
mkdir "$films" "$work/catalogues/empty"
printf 'Фильмы\r\nДиск 1\r\n01.02.2003\r\n' | iconv -f UTF-8 -t CP1251 >"$films/data.txt"
cp "$films/data.txt" "$work/before"
: >"$work/catalogues/notes.txt"
cd "$work/start"

# Everything below catalogues/, so that a test sees whatever was made there.
tree() { (cd "$work/catalogues" && find . | LC_ALL=C sort); }
nothing_made() {
    [[ -z "$(ls -A "$work/start")" ]] || fail "files were made where it started ($1): $(ls -A "$work/start")"
}

# Runs the program without a display and with a bound; the exit code goes to $status.
run_without_display() {
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$program" "$@" >"$work/out" 2>"$work/err" ||
        status=$?
}

run_without_display --help
[[ $status -eq 0 ]] || fail "--help ended with $status"
grep -q '^Usage: .*kartoteka \[options\] \[folder\]$' "$work/out" || fail "--help printed: $(cat "$work/out")"
grep -q -- '--version' "$work/out" || fail "--help does not name --version"
[[ ! -s "$work/err" ]] || fail "--help wrote to standard error: $(cat "$work/err")"
run_without_display --version
[[ $status -eq 0 ]] || fail "--version ended with $status"
grep -qx 'kartoteka [0-9][0-9.]*' "$work/out" || fail "--version printed: $(cat "$work/out")"
for wrong in "--bogus" "-x ../catalogues/empty" "../catalogues/empty ../catalogues/empty"; do
    # shellcheck disable=SC2086 # the words are the arguments
    run_without_display $wrong
    [[ $status -eq 2 ]] || fail "'$wrong' ended with $status, expected 2"
    [[ ! -s "$work/out" ]] || fail "'$wrong' wrote to standard output: $(cat "$work/out")"
    [[ -s "$work/err" && $(wc -l <"$work/err") -le 3 ]] ||
        fail "'$wrong' said on standard error: $(cat "$work/err")"
done
nothing_made "--help, --version and wrong command lines"
echo "e2e folder: --help and --version print and end with 0, a wrong command line ends with 2, without a display"

# shellcheck source=virtual_display.sh
source "$here/virtual_display.sh"
start_virtual_display "$work"

# Waits for a shown window whose title is exactly $1 and prints its id.
wait_for_window() {
    local found=""
    for _ in $(seq 1 200); do
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        [[ -n "$found" ]] && break
        sleep 0.1
    done
    [[ -n "$found" ]] || fail "no window titled '$1' appeared"
    echo "$found"
}

press() {
    xdotool mousemove --window "$1" 20 20 2>/dev/null || true
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key "$2"
}

# Waits for the program's end and checks its exit code.
expect_end() {
    for _ in $(seq 1 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end ($2)"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [[ $status -eq $1 ]] || fail "exit code $status, expected $1 ($2)"
}

start() {
    "$program" "$@" >"$work/app.log" 2>&1 &
    app_pid=$!
}

# The folder by its full name: the program works in it, on its data.txt, left as it was.
start "$films"
window=$(wait_for_window Form1)
[[ "$(readlink "/proc/$app_pid/cwd")" == "$films" ]] || fail "it works in $(readlink "/proc/$app_pid/cwd")"
press "$window" Escape
expect_end 0 "Escape in the folder's catalogue"
cmp -s "$work/before" "$films/data.txt" || fail "the folder's data.txt was changed"
nothing_made "a folder"
echo "e2e folder: started on a folder with spaces and Cyrillic, it worked there"

# A data.txt not made yet, by a relative name: the start makes it, in its folder only.
start ../catalogues/empty/data.txt
window=$(wait_for_window Form1)
[[ -f "$work/catalogues/empty/data.txt" && ! -s "$work/catalogues/empty/data.txt" ]] ||
    fail "the start did not make an empty data.txt in the folder"
[[ "$(readlink "/proc/$app_pid/cwd")" == "$work/catalogues/empty" ]] ||
    fail "it works in $(readlink "/proc/$app_pid/cwd")"
press "$window" Escape
expect_end 0 "Escape in a new catalogue"
nothing_made "a data.txt"
echo "e2e folder: started on a folder's data.txt, it made it there and nowhere else"

# What is no folder: the box comes, captioned with the program's name, before any window (its
# texts are the unit tests' and, read through the clipboard, the Windows test's); OK ends the
# program with 1, nothing made anywhere.
refused() {
    local argument=$1 before
    before=$(tree)
    start "$argument"
    local box
    box=$(wait_for_window kartoteka)
    xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1 &&
        fail "a window was shown with the box for $argument"
    press "$box" Return
    expect_end 1 "the box for $argument"
    [[ "$(tree)" == "$before" ]] || fail "something was made for $argument: $(tree)"
    nothing_made "$argument"
}
refused "$work/catalogues/missing"
refused ../catalogues/missing/data.txt
refused ../catalogues/notes.txt
refused ../catalogues/notes.txt/data.txt
echo "e2e folder: a missing folder and a file other than data.txt were refused in the box, with 1"
