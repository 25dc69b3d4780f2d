#!/usr/bin/env bash
# idle_cpu.sh: CPU used by an idle X11 window with a 1000 ms loop (client and X server
# together), side by side with `xclock -update 1`, each on its own Xvfb.
# Usage: tests/x11/idle_cpu.sh [BUILD_DIR] [SECONDS]   (default build, 60)
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
idle=$(find "$build" -name x11_idle_window -type f -perm -u+x | head -1)
[ -n "$idle" ] || { echo "x11_idle_window not built in $build" >&2; exit 1; }
command -v xclock >/dev/null || { echo "xclock (x11-apps) is not installed" >&2; exit 1; }

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

# A free display number: Xvfb writes the one it took to the fd it is given.
start_xvfb() {
  local fifo; fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  pids+=($!); xvfb_pid=$!
  read -r display_number <"$fifo"; rm -f "$fifo"
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

start_xvfb; ours_server=$xvfb_pid; ours_display=$display_number
start_xvfb; clock_server=$xvfb_pid; clock_display=$display_number

DISPLAY=:$ours_display "$idle" $((seconds + 3)) & ours=$!; pids+=($ours)
DISPLAY=:$clock_display xclock -update 1 -geometry 200x200+100+100 & clock=$!; pids+=($clock)
sleep 2  # start-up is not idle time
before=("$(ticks $ours)" "$(ticks $ours_server)" "$(ticks $clock)" "$(ticks $clock_server)")
sleep "$seconds"
after=("$(ticks $ours)" "$(ticks $ours_server)" "$(ticks $clock)" "$(ticks $clock_server)")

hz=$(getconf CLK_TCK)
per_minute() { awk -v t="$1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.3f", t / hz * 60 / s }'; }
ours_client=$((after[0] - before[0])); ours_x=$((after[1] - before[1]))
clock_client=$((after[2] - before[2])); clock_x=$((after[3] - before[3]))
echo "CPU seconds per minute over ${seconds} s (clock ticks of 1/${hz} s):"
echo "  x11_idle_window: client $(per_minute $ours_client)  X server $(per_minute $ours_x)  together $(per_minute $((ours_client + ours_x)))"
echo "  xclock -update 1: client $(per_minute $clock_client)  X server $(per_minute $clock_x)  together $(per_minute $((clock_client + clock_x)))"
