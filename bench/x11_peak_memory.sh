#!/usr/bin/env bash
# x11_peak_memory.sh: the clock's peak resident memory (VmHWM) while it runs, not only at start:
# on a fresh Xvfb with no window manager the clock starts (maximized by default), idles, then
# takes full repaints driven through its popup menu with xdotool (Redraw, and switching between
# the real and fast modes), with ticks in between. Prints VmHWM and VmRSS after each step.
#
# Usage: bench/x11_peak_memory.sh [options]
#   --clock PATH       the clock executable (default build/vitrane2)
#   --screen WxH       screen size (default 3840x2160)
#   --window           a 200 x 200 window instead of a maximized one
#   --rounds N         rounds of the menu steps (default 2)
#   --pause S          seconds after each step (default 1.5)
# The clock is copied into a temporary folder with its settings file beside it, so its runs
# never touch a user's settings; the folder and the server are removed at the end. A step
# whose menu did not open is named on stderr and the script exits 1.
set -euo pipefail

clock=build/vitrane2
screen=3840x2160
maximized=1
rounds=2
pause=1.5
while [ $# -gt 0 ]; do
  case "$1" in
    --clock) clock=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --window) maximized=0; shift ;;
    --rounds) rounds=$2; shift 2 ;;
    --pause) pause=$2; shift 2 ;;
    *) echo "unknown option $1 (see the head of $0)" >&2; exit 2 ;;
  esac
done
[ -x "$clock" ] || { echo "no clock executable at $clock" >&2; exit 1; }
for tool in Xvfb xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (Xvfb; xdotool; x11-utils)" >&2; exit 1; }
done
width=${screen%x*}
height=${screen#*x}

. "$(dirname "$0")/xvfb_session.sh"

cp "$clock" "$work/vitrane2"
# The first-run state word, with the maximized bit unless a window was asked for.
state=$((0x3FAE))
[ "$maximized" = 1 ] && state=$((state | 0x10000))
# Where the menu is opened: inside the clock area either way.
click_x=110 click_y=110
[ "$maximized" = 1 ] && click_x=300 click_y=120
printf '[Vitrane2]\npos=10, 10, 210, 210\nstate=%d\nwait=60\n' "$state" >"$work/vitrane2.ini"

start_xvfb "$screen"
export DISPLAY=:$display_number

"$work/vitrane2" &
clock_pid=$!
pids+=("$clock_pid")

status_kb() { awk -v key="$1:" '$1 == key { print $2 }' /proc/"$clock_pid"/status; }
report() {
  printf '%-28s VmHWM %7.1f MB  VmRSS %7.1f MB\n' "$1" \
    "$(awk -v k="$(status_kb VmHWM)" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$(status_kb VmRSS)" 'BEGIN { print k / 1024 }')"
}
# Mapped override-redirect windows: the open popup menus (the clock's own window is managed).
popups() {
  xwininfo -root -children 2>/dev/null | awk '/^ +0x/ { print $1 }' | while read -r id; do
    xwininfo -id "$id" 2>/dev/null |
      awk '/Map State: IsViewable/ { v = 1 } /Override Redirect State: yes/ { o = 1 } END { exit !(v && o) }' &&
      echo "$id"
  done | wc -l
}
wait_for_popups() {
  for _ in $(seq 1 40); do
    [ "$(popups)" -eq "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
# A right click inside the clock, then the keys naming a menu item (a submenu's letter first).
choose() {
  local name=$1; shift
  xdotool mousemove "$click_x" "$click_y" sleep 0.1 click 3
  wait_for_popups 1 || { echo "step '$name': the menu did not open" >&2; exit 1; }
  sleep 0.1
  xdotool key "$@"
  wait_for_popups 0 || { echo "step '$name': the menu did not close" >&2; exit 1; }
  sleep "$pause"
  report "$name"
}

sleep 2
report "started"
sleep 3
report "idle, ticks"
for round in $(seq 1 "$rounds"); do
  choose "redraw ($round)" d
  choose "mode Real B ($round)" t b
  choose "mode fast ($round)" t f
  choose "mode Real A ($round)" t a
done
xdotool mousemove "$click_x" "$click_y" sleep 0.1 click 3
wait_for_popups 1 || { echo "step 'menu open': the menu did not open" >&2; exit 1; }
sleep "$pause"
report "menu open"
xdotool key Escape
sleep 5
report "idle again"
layout="200 x 200"
[ "$maximized" = 1 ] && layout="maximized"
echo "peak RSS on Xvfb ${width}x${height}x24, $layout: $(awk -v k="$(status_kb VmHWM)" 'BEGIN { printf "%.1f", k / 1024 }') MB"
