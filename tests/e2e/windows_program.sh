#!/usr/bin/env bash
# Drives the real Windows program under wine in a virtual X server from outside, as a user
# would with the keyboard: a Windows-1251 data.txt is shown, Escape ends it with 0, an add
# appends exactly its CR LF lines, a delete by number rewrites the file without that entry,
# a second program that holds data.txt makes the box say "I/O error 32.", captioned
# "kartoteka", and the grid's context menu opens through the system's own keys and mouse, once,
# and F1 lists the keys. Then the argument, as Explorer gives a folder dropped on the program:
# --help, --version and wrong command lines, a folder with spaces deeper than 260 characters
# (an add and a delete there), a data.txt by a relative name, and the box for what is no
# folder. Wine takes no Cyrillic from xdotool, so only ASCII is typed.
set -euo pipefail

program=$(realpath "${1:?usage: windows_program.sh KARTOTEKA.EXE HOLD_FILE.EXE}")
holder=$(realpath "${2:?usage: windows_program.sh KARTOTEKA.EXE HOLD_FILE.EXE}")
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
holder_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n "$holder_pid" ]] && kill "$holder_pid" 2>/dev/null || true
    [[ -n "${WINEPREFIX:-}" && "$WINEPREFIX" == "$work/wine" ]] && wineserver -k >/dev/null 2>&1 || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=virtual_display.sh
source "$(dirname "${BASH_SOURCE[0]}")/virtual_display.sh"
start_virtual_display "$work"
# As a Russian Windows, whose ANSI code page is 1251. Wine needs no such locale here, and env
# keeps this shell from trying to switch to it.
russian=(env LC_ALL=ru_RU.UTF-8)

fail() {
    echo "e2e windows: $*" >&2
    local shot="${TMPDIR:-/tmp}/kartoteka-e2e-windows.png"
    import -window root "$shot" 2>/dev/null && echo "e2e windows: the screen then: $shot" >&2
    [[ -f "$work/app.log" ]] && cat "$work/app.log" >&2
    exit 1
}

# Waits for a shown window whose title is exactly $1 and prints its id.
wait_for_window() {
    local found=""
    for _ in $(seq 1 300); do
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        [[ -n "$found" ]] && break
        sleep 0.1
    done
    [[ -n "$found" ]] || fail "no window titled '$1' appeared"
    echo "$found"
}

wait_gone() {
    for _ in $(seq 1 300); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the window '$1' stayed"
}

# Keys go to the window that has the focus, so the window must have it first: wine gives a
# new window the focus a moment after it is shown.
focus() {
    for _ in $(seq 1 100); do
        [[ "$(xdotool getwindowfocus -f 2>/dev/null)" == "$1" ]] && return 0
        xdotool windowfocus "$1" 2>/dev/null || true
        sleep 0.1
    done
    fail "the window $1 did not get the focus"
}

# Typed through the X server, as from the keyboard.
keys() {
    focus "$1"
    shift
    xdotool key --delay 80 "$@"
}

type_text() {
    focus "$1"
    xdotool type --delay 80 "$2"
}

start() {
    (cd "$work/folder" && exec "${russian[@]}" wine "$program") >"$work/app.log" 2>&1 &
    app_pid=$!
}

# The program must end by itself, with exit code 0.
expect_end() {
    for _ in $(seq 1 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end on Escape"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [[ $status -eq 0 ]] || fail "exit code $status, expected 0"
}

# Waits until data.txt holds exactly the bytes of the file $1.
expect_data() {
    for _ in $(seq 1 100); do
        cmp -s "$1" "$work/folder/data.txt" && return 0
        sleep 0.1
    done
    echo "expected:" >&2; od -c "$1" | head -n 20 >&2
    echo "data.txt:" >&2; od -c "$work/folder/data.txt" | head -n 20 >&2
    fail "$2"
}

mkdir "$work/folder"
printf 'Фильмы\r\nДиск 1\r\n01.02.2003\r\nМузыка\r\nДиск 2\r\n04.05.2006\r\n' |
    iconv -f UTF-8 -t CP1251 >"$work/folder/data.txt"
cp "$work/folder/data.txt" "$work/before"

# A wine prefix of its own, so that ending its wine server ends no one else's programs.
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
timeout 300 "${russian[@]}" wineboot --init >/dev/null 2>&1 || fail "wineboot failed"
# One server for all the starts below, ended by the clean-up: Debian's ends with its last
# program, and a program started just then met a server going.
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1 || fail "the wine server did not start"

# Shown, and ended by Escape with 0; the file is left as it was.
start
window=$(wait_for_window Form1)
keys "$window" Escape
expect_end
cmp -s "$work/before" "$work/folder/data.txt" || fail "start and Escape changed data.txt"
echo "e2e windows: shown a Windows-1251 data.txt, ended with 0 on Escape"

# An add: Tab to "Добавить", Space; the three fields, Enter; "Назад"; Escape.
start
window=$(wait_for_window Form1)
keys "$window" Tab space
add=$(wait_for_window Form2)
type_text "$add" "Name"
keys "$add" Tab
type_text "$add" "Disk 3"
keys "$add" Tab
type_text "$add" "07.08.2009"
keys "$add" Return
{ cat "$work/before"; printf 'Name\r\nDisk 3\r\n07.08.2009\r\n'; } >"$work/added"
expect_data "$work/added" "the add did not append exactly its three lines"
keys "$add" Tab Tab space
wait_gone Form2
keys "$window" Escape
expect_end
echo "e2e windows: an add through the add window appended exactly its CR LF lines"

# A delete by number: Tab Tab to "Удалить", Space; in the delete window the focus starts on
# its "Удалить", two Tabs lead to the number; 1, and Escape presses "Удалить".
start
window=$(wait_for_window Form1)
keys "$window" Tab Tab space
delete=$(wait_for_window Form3)
keys "$delete" Tab Tab
type_text "$delete" "1"
keys "$delete" Escape
{ printf 'Музыка\r\nДиск 2\r\n04.05.2006\r\nName\r\nDisk 3\r\n07.08.2009\r\n' |
    iconv -f UTF-8 -t CP1251; } >"$work/deleted"
expect_data "$work/deleted" "the delete of entry 1 did not rewrite the file without it"
wait_gone Form3
keys "$window" Escape
expect_end
ls -A "$work/folder" | grep -qvx data.txt && fail "files were left beside data.txt: $(ls -A "$work/folder")"
echo "e2e windows: a delete by number rewrote the file without that entry"

# Another program holds data.txt: the start-up's box says so, captioned with the program's
# name. Ctrl+C copies a box's caption and text, as on Windows, and wine hands it to X.
(cd "$work/folder" && exec "${russian[@]}" wine "$holder" data.txt release) >"$work/holder.log" 2>&1 &
holder_pid=$!
for _ in $(seq 1 300); do
    grep -q held "$work/holder.log" 2>/dev/null && break
    sleep 0.1
done
grep -q held "$work/holder.log" || fail "the holder did not take data.txt: $(cat "$work/holder.log")"
start
box=$(wait_for_window kartoteka)
keys "$box" ctrl+c
copied=""
for _ in $(seq 1 50); do
    copied=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)
    [[ -n "$copied" ]] && break
    sleep 0.1
done
expected=$'---------------------------\nkartoteka\n---------------------------\nI/O error 32.\n'
[[ "$copied" == "$expected"* ]] || fail "the box said: $copied"
keys "$box" Return
touch "$work/folder/release"
wait "$holder_pid" || true
holder_pid=""
window=$(wait_for_window Form1)
keys "$window" Escape
expect_end
rm -f "$work/folder/release"
cmp -s "$work/deleted" "$work/folder/data.txt" || fail "the held file was changed"
echo "e2e windows: a second program holding data.txt made the box say \"I/O error 32.\" in \"kartoteka\""

# The grid's context menu as the system asks for it: Shift+F10 and the Menu key, which Windows
# also turns into a request of its own, and a right click on a row. Under wine the menu is a
# window of its own, titled as the program; exactly one comes up. Its second command, "Найти…",
# shows the find window; Escape closes the menu and leaves the program running.
menus_shown() {
    xdotool search --onlyvisible --name '^kartoteka$' 2>/dev/null | wc -l
}
wait_for_menus() {
    for _ in $(seq 1 300); do
        [[ "$(menus_shown)" -eq "$1" ]] && return 0
        sleep 0.1
    done
    fail "$(menus_shown) menus shown, expected $1 ($2)"
}
start
window=$(wait_for_window Form1)
for opener in "keys $window shift+F10" "keys $window Menu" \
              "xdotool mousemove --window $window 150 60 click 3"; do
    $opener
    wait_for_menus 1 "$opener"
    xdotool key --delay 80 Down Down Return
    find=$(wait_for_window Form4)
    wait_for_menus 0 "after a command"
    keys "$find" Escape
    wait_gone Form4
    $opener
    wait_for_menus 1 "$opener, again"
    xdotool key Escape
    wait_for_menus 0 "after Escape"
    kill -0 "$app_pid" 2>/dev/null || fail "Escape in the menu opened by $opener ended the program"
done
echo "e2e windows: Shift+F10, the Menu key and a right click open the grid's menu, once"

# F1: the keys box, its text copied as before.
keys "$window" F1
box=$(wait_for_window kartoteka)
keys "$box" ctrl+c
copied=""
for _ in $(seq 1 50); do
    copied=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)
    [[ "$copied" == *"Esc, Alt+F4"* ]] && break
    sleep 0.1
done
[[ "$copied" == *$'\nКлавиши главного окна:\n'* && "$copied" == *$'\nShift+F10, Menu — '* ]] ||
    fail "the keys box said: $copied"
keys "$box" Return
wait_gone kartoteka
keys "$window" Escape
expect_end
echo "e2e windows: F1 shows the keys box"

# A folder as the argument, as Explorer gives a folder dropped on kartoteka.exe: its full name,
# quoted, from the wide command line. Started elsewhere, the program works in that folder and
# makes nothing where it started.
winpath() { local path=${1//\//\\}; echo "Z:$path"; }
mkdir "$work/start"
start_in() {
    (cd "$work/start" && exec "${russian[@]}" wine "$program" "$@") >"$work/app.log" 2>&1 &
    app_pid=$!
}
nothing_made() {
    [[ -z "$(ls -A "$work/start")" ]] || fail "files were made where it started ($1): $(ls -A "$work/start")"
}
expect_exit() {
    for _ in $(seq 1 300); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not end ($2)"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [[ $status -eq $1 ]] || fail "exit code $status, expected $1 ($2)"
}

# --help and --version on standard output with 0, a wrong command line on standard error
# with 2, no window.
for line in "--help|0|Usage: .*kartoteka.exe \[options\] \[folder\]" "--version|0|kartoteka [0-9.]*" \
            "--bogus|2|" "one two|2|"; do
    IFS='|' read -r arguments code printed <<<"$line"
    status=0
    # shellcheck disable=SC2086 # the words are the arguments
    (cd "$work/start" && exec timeout 60 "${russian[@]}" wine "$program" $arguments) \
        >"$work/out" 2>"$work/err" || status=$?
    [[ $status -eq $code ]] || fail "'$arguments' ended with $status, expected $code"
    if [[ -n "$printed" ]]; then
        tr -d '\r' <"$work/out" | grep -qx "$printed" || fail "'$arguments' printed: $(cat "$work/out")"
    else
        [[ -s "$work/err" && ! -s "$work/out" ]] || fail "'$arguments' said: $(cat "$work/out" "$work/err")"
    fi
done
nothing_made "--help, --version, wrong command lines"
echo "e2e windows: --help and --version print with 0, a wrong command line ends with 2"

# A folder with spaces, deeper than 260 characters: an add and a delete work on its data.txt.
deep="$work/catalogues/my films"
for letter in a b c d e; do deep+="/$(printf "$letter%.0s" $(seq 1 60))"; done
mkdir -p "$deep"
cp "$work/before" "$deep/data.txt"
(($(winpath "$deep" | wc -c) > 261)) || fail "the deep folder is only $(winpath "$deep" | wc -c) characters long"
start_in "$(winpath "$deep")"
window=$(wait_for_window Form1)
keys "$window" Tab space
add=$(wait_for_window Form2)
type_text "$add" "Deep"
keys "$add" Tab
type_text "$add" "Disk 4"
keys "$add" Tab
type_text "$add" "1.2.2010"
keys "$add" Return
{ cat "$work/before"; printf 'Deep\r\nDisk 4\r\n1.2.2010\r\n'; } >"$work/deep-added"
for _ in $(seq 1 100); do
    cmp -s "$work/deep-added" "$deep/data.txt" && break
    sleep 0.1
done
cmp -s "$work/deep-added" "$deep/data.txt" || fail "the add in the deep folder did not append its lines"
keys "$add" Tab Tab space
wait_gone Form2
keys "$window" Escape
expect_exit 0 "Escape after the add in the deep folder"
start_in "$(winpath "$deep")"
window=$(wait_for_window Form1)
keys "$window" Tab Tab space
delete=$(wait_for_window Form3)
keys "$delete" Tab Tab
type_text "$delete" "1"
keys "$delete" Escape
{ printf 'Музыка\r\nДиск 2\r\n04.05.2006\r\nDeep\r\nDisk 4\r\n1.2.2010\r\n' | iconv -f UTF-8 -t CP1251; } \
    >"$work/deep-deleted"
for _ in $(seq 1 100); do
    cmp -s "$work/deep-deleted" "$deep/data.txt" && break
    sleep 0.1
done
cmp -s "$work/deep-deleted" "$deep/data.txt" || fail "the delete in the deep folder did not rewrite data.txt"
wait_gone Form3
keys "$window" Escape
expect_exit 0 "Escape in the deep folder"
[[ "$(ls -A "$deep")" == data.txt ]] || fail "files were left beside the deep data.txt: $(ls -A "$deep")"
nothing_made "a deep folder"
echo "e2e windows: a folder with spaces, deeper than 260 characters: an add and a delete worked on its data.txt"

# Its data.txt by a relative name, not made yet: the start makes it there.
mkdir "$work/catalogues/empty"
start_in '..\catalogues\empty\DATA.TXT'
window=$(wait_for_window Form1)
[[ -f "$work/catalogues/empty/data.txt" && ! -s "$work/catalogues/empty/data.txt" ]] ||
    fail "the start did not make an empty data.txt in the folder: $(ls -A "$work/catalogues/empty")"
keys "$window" Escape
expect_exit 0 "Escape in a new catalogue"
nothing_made "a data.txt"
echo "e2e windows: a folder's data.txt by a relative name, in capitals, was made there"

# Cyrillic in the system's code page: wine makes such names only in a Russian UTF-8 locale,
# made here for wine alone where the system has none.
locale_path=()
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; then
    mkdir "$work/locale"
    localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" >/dev/null 2>&1 &&
        locale_path=("LOCPATH=$work/locale")
fi
if locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8' || [[ ${#locale_path[@]} -gt 0 ]]; then
    films="$work/catalogues/Фильмы и музыка"
    mkdir "$films"
    cp "$work/before" "$films/data.txt"
    (cd "$work/start" && exec "${russian[@]}" "${locale_path[@]}" wine "$program" "$(winpath "$films")") \
        >"$work/app.log" 2>&1 &
    app_pid=$!
    window=$(wait_for_window Form1)
    keys "$window" Escape
    expect_exit 0 "Escape in a Cyrillic folder"
    cmp -s "$work/before" "$films/data.txt" || fail "the Cyrillic folder's data.txt was changed"
    [[ "$(ls -A "$films")" == data.txt ]] || fail "files were left beside the Cyrillic data.txt"
    nothing_made "a Cyrillic folder"
    echo "e2e windows: a folder named in Cyrillic and spaces worked"
else
    echo "e2e windows: skipped a folder named in Cyrillic: wine makes no such name without ru_RU.UTF-8"
fi

# What is no folder: the box says so in "kartoteka", before any window; OK ends with 1, and
# nothing is made anywhere.
echo notes >"$work/catalogues/notes.txt"
refused() {
    local argument=$1 said=$2 before
    before=$(cd "$work/catalogues" && find . | LC_ALL=C sort)
    start_in "$argument"
    local box
    box=$(wait_for_window kartoteka)
    xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1 &&
        fail "a window was shown with the box for $argument"
    keys "$box" ctrl+c
    local copied="" expected
    expected=$'---------------------------\nkartoteka\n---------------------------\n'"$said"$'\n'
    for _ in $(seq 1 50); do
        copied=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)
        [[ "$copied" == "$expected"* ]] && break
        sleep 0.1
    done
    [[ "$copied" == "$expected"* ]] || fail "the box for $argument said: $copied"
    keys "$box" Return
    expect_exit 1 "the box for $argument"
    [[ "$(cd "$work/catalogues" && find . | LC_ALL=C sort)" == "$before" ]] ||
        fail "something was made for $argument"
    nothing_made "$argument"
}
missing=$(winpath "$work/catalogues/missing")
refused "$missing" "Папка «$missing» не найдена."
refused '..\catalogues\missing\data.txt' "Папка «..\\catalogues\\missing» не найдена."
refused '..\catalogues\notes.txt' "«..\\catalogues\\notes.txt» — не папка и не файл data.txt."
echo "e2e windows: a missing folder and a file other than data.txt were refused in the box, with 1"
