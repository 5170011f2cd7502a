# Sourced by the end-to-end scripts: starts a virtual X server on a display number it picks
# itself and points DISPLAY at it. $1 is the script's scratch folder; xvfb_pid is set for the
# script's clean-up.
start_virtual_display() {
    local work=$1
    local number=""
    # Made before the server starts, as the loop below may read it before the server's own
    # shell has opened it.
    : >"$work/display"
    # -noreset keeps the server from resetting when a client that merely looked (xdotool)
    # leaves just as the program connects.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 200); do
        number=$(tr -dc 0-9 <"$work/display")
        [[ -n "$number" ]] && break
        sleep 0.1
    done
    if [[ -z "$number" ]]; then
        echo "Xvfb did not start" >&2
        cat "$work/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$number"
    unset QT_QPA_PLATFORM
}
