#!/usr/bin/env bash
# live_cpu.sh: CPU used by the real clock drawn live (live=1) beside one that captures the
# screen, each on its own Xvfb under xcompmgr: client, X server and compositor, per minute.
# Usage: tests/x11/live_cpu.sh [BUILD_DIR] [SECONDS]   (default build, 60)
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
clock=$build/vitrane2
[ -x "$clock" ] || { echo "$clock is not built" >&2; exit 1; }
command -v xcompmgr >/dev/null || { echo "xcompmgr is not installed" >&2; exit 1; }

. "$(dirname "$0")/../../bench/xvfb_session.sh"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# One desktop per clock: the server, its compositor, and the clock in a folder of its own.
start_desktop() { # name ini-text
  start_xvfb 1024x768
  local display=:$display_number
  DISPLAY=$display xcompmgr >/dev/null 2>&1 & pids+=($!); compositor_pid=$!
  mkdir "$work/$1"; cp "$clock" "$work/$1/"; printf '%b' "$2" >"$work/$1/vitrane2.ini"
  sleep 1
  (cd "$work/$1" && DISPLAY=$display VITRANE2_BACKEND=x11 exec ./vitrane2) >/dev/null 2>&1 &
  pids+=($!); clock_pid=$!
}

start_desktop live '[Vitrane2]\nlive=1\n'
live=($clock_pid $xvfb_pid $compositor_pid)
start_desktop capture '[Vitrane2]\n'
capture=($clock_pid $xvfb_pid $compositor_pid)
sleep 3 # start-up is not idle time
before=(); for p in "${live[@]}" "${capture[@]}"; do before+=("$(ticks "$p")"); done
sleep "$seconds"
after=(); for p in "${live[@]}" "${capture[@]}"; do after+=("$(ticks "$p")"); done

hz=$(getconf CLK_TCK)
per_minute() { awk -v t="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.3f", t / hz * 60 / s }'; }
report() { # label first-index
  local c=$((after[$2] - before[$2])) x=$((after[$2 + 1] - before[$2 + 1]))
  local m=$((after[$2 + 2] - before[$2 + 2]))
  echo "  $1: clock $(per_minute $c)  X server $(per_minute $x)  xcompmgr $(per_minute $m)  together $(per_minute $((c + x + m)))"
}
echo "CPU seconds per minute over ${seconds} s (clock ticks of 1/${hz} s), under xcompmgr:"
report "live (live=1)     " 0
report "capture (default) " 3
