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

# Polls a condition every 20 ms for up to 120 s (a loaded machine can take a minute to start a server).
wait_for()
{
    local what="$1" deadline=$((SECONDS + 120))
    shift
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            tail -n 20 "$session"/*.log >&2 || true
            fail "$what did not start"
        fi
        sleep 0.02
    done
}

# The server picks a free display number and writes it to fd 3 once it accepts connections.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$session/display" >"$session/xvfb.log" 2>&1 &
pids+=($!)
display_ready() { grep -q '^[0-9][0-9]*$' "$session/display" 2>/dev/null; }
wait_for "Xvfb" display_ready
export DISPLAY=":$(cat "$session/display")"
# The server runs without authentication on a local socket; a cookie file of an outer session
# (xvfb-run) has no entry for it.
unset XAUTHORITY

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
LC_ALL=C twm -f "$session/twmrc" >"$session/twm.log" 2>&1 &
pids+=($!)
manager_ready() { xwininfo -root -events 2>/dev/null | grep -q SubstructureRedirect; }
wait_for "twm" manager_ready

printf 'Net/ThemeName "%s"\n' "$theme" >"$session/xsettingsd.conf"
xsettingsd -c "$session/xsettingsd.conf" >"$session/xsettingsd.log" 2>&1 &
pids+=($!)
export VEXLA_XSETTINGS_PID=$!
export VEXLA_XSETTINGS_FILE="$session/xsettingsd.conf"
settings_ready() { dump_xsettings 2>/dev/null | grep -q "Net/ThemeName"; }
wait_for "xsettingsd" settings_ready

export VEXLA_GUI_SESSION=1
status=0
"$@" || status=$?
exit "$status"
