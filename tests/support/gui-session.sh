#!/usr/bin/env bash
# Runs a command in a desktop session of its own: a virtual X server with the given screen size,
# a window manager (JUCE's addToDesktop kills the process on a bare server) and an XSETTINGS
# daemon holding a theme name (JUCE reads the system's dark mode from it, but only from a daemon
# that runs before the process opens the display).
#
# Usage: gui-session.sh [--screen WIDTHxHEIGHT] [--theme NAME] [--] command [arguments...]
#
# The command sees DISPLAY, VEXLA_GUI_SESSION=1 and VEXLA_XSETTINGS_FILE / VEXLA_XSETTINGS_PID:
# rewrite the file and send the daemon SIGHUP to change the theme name (and so the dark mode).
# The exit status is the command's.
set -euo pipefail

screen="1600x1200"
theme="Adwaita"
while [ $# -gt 0 ]; do
    case "$1" in
        --screen) screen="$2"; shift 2 ;;
        --theme) theme="$2"; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done

fail() { echo "gui-session: $*" >&2; exit 70; }
[ $# -gt 0 ] || fail "no command given"
[[ "$screen" =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || fail "bad screen size '$screen'"
[[ "$theme" =~ ^[A-Za-z0-9._-]+$ ]] || fail "bad theme name '$theme'"

# Listing tests (CTest's discovery at build time) needs no desktop.
for argument in "$@"; do
    [ "$argument" != "--gtest_list_tests" ] || exec "$@"
done

session="$(mktemp -d /tmp/vexla-gui-session-XXXXXX)"
pids=()
cleanup()
{
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$session"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Polls a condition every 20 ms while the given process lives, for up to 60 s (a loaded machine
# can take a while to start a server). False when the process died or the time ran out.
wait_for()
{
    local pid="$1" deadline=$((SECONDS + 60))
    shift
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$pid" 2>/dev/null; then
            return 1
        fi
        sleep 0.02
    done
}

# twm with the server's built-in "fixed" font (no font packages needed), no title bars and windows
# placed where the program asks (its default is to wait for the user to place them).
cat >"$session/twmrc" <<'EOF'
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
NoTitle
UsePPosition "on"
RandomPlacement
EOF

# Each attempt takes a display number of its own at random. Letting the server scan for a free
# one (-displayfd alone) leaves it, now and then, with a listener that accepts connections and
# never answers them while other sessions start and stop. A number in use makes the server exit,
# and the attempt fails. Once it accepts connections the server writes the number, with a newline,
# to fd 3.
display_ready() { [ "$(wc -l <"$session/display")" -ge 1 ] && grep -q '^[0-9][0-9]*$' "$session/display"; }
# Every probe has a time limit: a server that accepts and never answers must fail the attempt,
# not hang the session.
server_answers() { timeout 5 xwininfo -root >/dev/null 2>&1; }
manager_ready() { timeout 5 xwininfo -root -events 2>/dev/null | grep -q SubstructureRedirect; }

# One server with its window manager; false, with both stopped, when either does not come up
# (servers of parallel sessions starting and stopping at once make a start fail now and then).
start_desktop()
{
    : >"$session/display"
    local number=$((1000 + RANDOM % 9000))
    Xvfb ":$number" -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp \
        3>"$session/display" >"$session/xvfb.log" 2>&1 &
    local server=$!
    pids+=("$server")
    if wait_for "$server" display_ready && export DISPLAY=":$number" && wait_for "$server" server_answers; then
        LC_ALL=C twm -f "$session/twmrc" >"$session/twm.log" 2>&1 &
        local manager=$!
        pids+=("$manager")
        wait_for "$manager" manager_ready && return 0
        kill "$manager" 2>/dev/null || true
        wait "$manager" 2>/dev/null || true
    fi
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    return 1
}

# The server runs without authentication on a local socket; a cookie file of an outer session
# (xvfb-run) has no entry for it.
unset XAUTHORITY
attempt=1
until start_desktop; do
    if [ "$attempt" -ge 5 ]; then
        tail -n 20 "$session"/*.log >&2 || true
        fail "no desktop after $attempt attempts"
    fi
    attempt=$((attempt + 1))
done

printf 'Net/ThemeName "%s"\n' "$theme" >"$session/xsettingsd.conf"
xsettingsd -c "$session/xsettingsd.conf" >"$session/xsettingsd.log" 2>&1 &
pids+=($!)
export VEXLA_XSETTINGS_PID=$!
export VEXLA_XSETTINGS_FILE="$session/xsettingsd.conf"
settings_ready() { dump_xsettings 2>/dev/null | grep -q "Net/ThemeName"; }
wait_for "$VEXLA_XSETTINGS_PID" settings_ready || fail "xsettingsd did not start"

export VEXLA_GUI_SESSION=1
status=0
"$@" || status=$?
exit "$status"
