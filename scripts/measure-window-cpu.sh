#!/usr/bin/env bash
# Measures what the Standalone's open window costs: the process's CPU share (all its threads, from
# /proc) with the window at rest and with the pointer sweeping over the step grid, with OpenGL
# rendering off and on. Each run starts the app in a desktop session of its own (a virtual X
# server with a window manager, tests/support/gui-session.sh) with a fresh HOME whose settings
# already acknowledge the welcome card and choose the rendering. Run by hand, not part of CI:
#
#     bash scripts/build.sh Release
#     bash scripts/measure-window-cpu.sh [--app PATH] [--settle SECONDS] [--seconds SECONDS]
#
# Each figure is followed by the machine's load average at the time: at rest the process mostly
# wakes up, and other work on the machine makes waking up dearer. Moving the pointer needs
# xdotool; without it only the figures at rest are printed (the pointer then stays where the
# server puts it). The Standalone has no host transport, so nothing plays
# in it: the editor benchmark measures the window while a song plays.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

app="$root/build/release/Vexla_artefacts/Release/Standalone/Vexla"
settle=8
seconds=15
inside=""
while [ $# -gt 0 ]; do
    case "$1" in
        --app) app="$2"; shift 2 ;;
        --settle) settle="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --inside) inside="$2"; shift 2 ;;
        *) echo "measure-window-cpu: unknown argument '$1'" >&2; exit 64 ;;
    esac
done

# The editor's size at zoom 1.0, and a band of its step grid for the pointer to sweep.
editor_width=960
editor_height=518
sweep_left=190
sweep_right=900
sweep_top=250
sweep_bottom=400

# CPU time of the process and all its threads, in clock ticks.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# The machine's one-minute load average: other processes' work slows the app's wake-ups.
load_average() { cut -d ' ' -f 1 /proc/loadavg; }

# The share of one core the process used over the given seconds, in percent.
cpu_share()
{
    local pid="$1" duration="$2" before after started finished
    before="$(cpu_ticks "$pid")"
    started="$(date +%s.%N)"
    sleep "$duration"
    after="$(cpu_ticks "$pid")"
    finished="$(date +%s.%N)"
    awk -v ticks="$((after - before))" -v hz="$(getconf CLK_TCK)" -v from="$started" -v to="$finished" \
        'BEGIN { printf "%.1f", 100 * ticks / hz / (to - from) }'
}

# Moves the pointer back and forth over the grid band until the given time (seconds since the epoch).
sweep_pointer()
{
    local left="$1" top="$2" until="$3" x y=0
    while [ "$(date +%s)" -lt "$until" ]; do
        for x in $(seq "$sweep_left" 12 "$sweep_right"); do
            y=$((sweep_top + (x * 7 + y) % (sweep_bottom - sweep_top)))
            xdotool mousemove "$((left + x))" "$((top + y))"
            sleep 0.02
        done
    done
}

# One run inside the desktop session: prints "at rest" and, with xdotool, "pointer over the grid".
measure_inside()
{
    local opengl="$1" welcome window
    app_home="$(mktemp -d /tmp/vexla-cpu-home-XXXXXX)"
    welcome="$(sed -n 's/.*welcomeVersion = "\([^"]*\)".*/\1/p' "$root/src/processor/VexlaAudioProcessor.cpp" | head -n 1)"
    mkdir -p -m 700 "$app_home/.config" "$app_home/.config/TROVIK" "$app_home/.config/TROVIK/Vexla"
    printf '{"telemetry": {"welcome_version": "%s"}, "ui": {"openGL": %s}}\n' "$welcome" "$opengl" \
        >"$app_home/.config/TROVIK/Vexla/settings.json"

    HOME="$app_home" "$app" >"$app_home/app.log" 2>&1 &
    app_pid=$!
    trap 'kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; rm -rf "$app_home"' EXIT
    local pid="$app_pid"

    local have_pointer=""
    if command -v xdotool >/dev/null 2>&1; then
        have_pointer=1
        xdotool mousemove 0 0
    fi
    sleep "$settle"
    kill -0 "$pid" 2>/dev/null || { echo "the app exited:" >&2; cat "$app_home/app.log" >&2; exit 1; }
    [ -z "$have_pointer" ] || xdotool mousemove 0 0

    echo "at rest: $(cpu_share "$pid" "$seconds") % of a core (load average $(load_average))"
    grep -m 1 "OpenGL renderer" "$app_home/app.log" || true

    [ -n "$have_pointer" ] || return 0
    window="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1)"
    [ -n "$window" ] || window="$(xdotool search --onlyvisible --name Vexla | tail -n 1)"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The editor fills the bottom of the window, below the title bar.
    local left=$((X + (WIDTH - editor_width) / 2)) top=$((Y + HEIGHT - editor_height))
    sweep_pointer "$left" "$top" "$(($(date +%s) + seconds + 2))" &
    local sweeper=$!
    sleep 1
    echo "pointer over the grid: $(cpu_share "$pid" "$seconds") % of a core (load average $(load_average))"
    wait "$sweeper"
    xdotool mousemove 0 0
}

if [ -n "$inside" ]; then
    measure_inside "$inside"
    exit 0
fi

[ -x "$app" ] || { echo "measure-window-cpu: no app at $app (bash scripts/build.sh Release)" >&2; exit 66; }
command -v xdotool >/dev/null 2>&1 || echo "measure-window-cpu: xdotool is not installed: figures at rest only" >&2

for opengl in false true; do
    echo "OpenGL $([ "$opengl" = true ] && echo on || echo off) (settle ${settle} s, ${seconds} s each):"
    bash "$root/tests/support/gui-session.sh" --screen 1280x800 -- \
        bash "$root/scripts/measure-window-cpu.sh" --app "$app" --settle "$settle" --seconds "$seconds" --inside "$opengl" | sed 's/^/  /'
done
