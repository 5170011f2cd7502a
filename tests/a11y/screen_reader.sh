#!/usr/bin/env bash
# The real program as a screen reader meets it (screen_reader.py): a session bus of its own,
# the accessibility bus started through it as a desktop session starts it, a virtual X server.
set -euo pipefail

program=${1:?usage: screen_reader.sh PATH-TO-KARTOTEKA}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Debian's Python, which has pyatspi, whatever python3 comes first in PATH.
python=/usr/bin/python3

missing=()
for tool in Xvfb xdotool dbus-run-session dbus-daemon; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || missing+=(at-spi-bus-launcher)
"$python" -c 'import pyatspi' 2>/dev/null || missing+=(pyatspi)
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "a11y: skipped, missing ${missing[*]} (scripts/setup installs them)"
    exit 77
fi

# The buses' sockets, apart from every other run's.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS QT_QPA_PLATFORM
# Qt offers the program to the accessibility bus even though no screen reader has said so.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# The time out takes the whole group: the buses, the X server and the program.
timeout -k 10 240 dbus-run-session -- "$python" "$here/screen_reader.py" "$program"
