#!/usr/bin/env bash
# x11_side_by_side.sh: the clock and `xclock -update 1` idle side by side, each on a fresh Xvfb
# of its own, in the same run: CPU per second of each client and of its X server (from
# /proc/PID/task/*/schedstat), the clients' peak resident memory (VmHWM), and the ratios.
#
# Usage: bench/x11_side_by_side.sh [options]
#   --clock PATH       the clock executable (default build/vitrane2)
#   --screen WxH       screen size (default 1024x768)
#   --maximized        both clocks fill the screen (default: 200 x 200 windows)
#   --seconds N        seconds measured per run, after the start (default 30)
#   --runs N           runs; the medians are printed (default 3)
#   --settle N         seconds left to the start before measuring (default 2)
# The clock is copied into a temporary folder with its settings file beside it, so its runs
# never touch a user's settings; the folder and both servers are removed at the end.
set -euo pipefail

clock=build/vitrane2
screen=1024x768
maximized=0
seconds=30
runs=3
settle=2
while [ $# -gt 0 ]; do
  case "$1" in
    --clock) clock=$2; shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --maximized) maximized=1; shift ;;
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    *) echo "unknown option $1 (see the head of $0)" >&2; exit 2 ;;
  esac
done
[ -x "$clock" ] || { echo "no clock executable at $clock" >&2; exit 1; }
for tool in Xvfb xclock; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (Xvfb; x11-apps)" >&2; exit 1; }
done
width=${screen%x*}
height=${screen#*x}

. "$(dirname "$0")/xvfb_session.sh"

cp "$clock" "$work/vitrane2"
if [ "$maximized" = 1 ]; then
  # The first-run state word with the maximized bit; the peer gets the whole screen.
  state=$((0x3FAE | 0x10000))
  peer_geometry=${width}x${height}+0+0
else
  state=$((0x3FAE))
  peer_geometry=200x200+10+10
fi
write_settings() {
  printf '[Vitrane2]\npos=10, 10, 210, 210\nstate=%d\nwait=60\n' "$state" >"$work/vitrane2.ini"
}

# Nanoseconds on the CPU of every thread of a process, one "thread nanoseconds" line each.
cpu_snapshot() {
  for task in /proc/"$1"/task/*; do
    read -r ns _ <"$task/schedstat" 2>/dev/null && echo "${task##*/} $ns"
  done
}
# CPU between two snapshots: threads seen in both count their growth, threads started since
# count all of theirs. A thread that ended in between (the clock's pixel workers end when idle)
# drops out instead of taking its whole past off the sum.
cpu_between() {
  awk 'NR == FNR { before[$1] = $2; next } { s += $2 - (($1 in before) ? before[$1] : 0) }
       END { printf "%d", s }' "$1" "$2"
}
peak_kb() { awk '/^VmHWM:/ { print $2 }' /proc/"$1"/status; }

results="$work/results"
: >"$results"
for run in $(seq 1 "$runs"); do
  write_settings
  start_xvfb "$screen"; ours_server=$xvfb_pid; ours_display=$display_number
  start_xvfb "$screen"; peer_server=$xvfb_pid; peer_display=$display_number
  DISPLAY=:$ours_display "$work/vitrane2" & ours=$!; pids+=("$ours")
  DISPLAY=:$peer_display xclock -update 1 -geometry "$peer_geometry" 2>/dev/null & peer=$!; pids+=("$peer")
  sleep "$settle" # start-up is not idle time
  measured=($ours $ours_server $peer $peer_server)
  for k in 0 1 2 3; do cpu_snapshot "${measured[k]}" >"$work/before.$k"; done
  sleep "$seconds"
  for k in 0 1 2 3; do cpu_snapshot "${measured[k]}" >"$work/after.$k"; done
  spent=()
  for k in 0 1 2 3; do spent+=("$(cpu_between "$work/before.$k" "$work/after.$k")"); done
  echo "$run" "${spent[@]}" "$(peak_kb $ours)" "$(peak_kb $peer)" >>"$results"
  for p in $ours $peer $ours_server $peer_server; do kill "$p" 2>/dev/null || true; done
  wait $ours $peer $ours_server $peer_server 2>/dev/null || true
  pids=()
done

layout="200 x 200"
[ "$maximized" = 1 ] && layout="maximized"
echo "Idle side by side on Xvfb ${width}x${height}x24, $layout, $runs runs of $seconds s"
awk -v s="$seconds" '
  function ms(ns) { return ns / 1e6 / s }
  { printf "run %d: clock %.3f + server %.3f = %.3f ms/s, peak %.1f MB | xclock %.3f + server %.3f = %.3f ms/s, peak %.1f MB\n",
      $1, ms($2), ms($3), ms($2 + $3), $6 / 1024, ms($4), ms($5), ms($4 + $5), $7 / 1024 }' "$results"
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { awk -v c="$1" -v s="$seconds" -v kind="$2" \
  '{ split(c, f, "+"); t = 0; for (i in f) t += $(f[i]); print (kind == "cpu") ? t / 1e6 / s : t / 1024 }' "$results" | median; }
ours_client=$(column 2 cpu); ours_x=$(column 3 cpu); ours_total=$(column 2+3 cpu)
peer_client=$(column 4 cpu); peer_x=$(column 5 cpu); peer_total=$(column 4+5 cpu)
ours_peak=$(column 6 mem); peer_peak=$(column 7 mem)
awk -v oc="$ours_client" -v ox="$ours_x" -v ot="$ours_total" -v pc="$peer_client" \
    -v px="$peer_x" -v pt="$peer_total" -v om="$ours_peak" -v pm="$peer_peak" 'BEGIN {
  printf "median CPU per second, client + X server: clock %.3f ms (%.3f + %.3f), xclock %.3f ms (%.3f + %.3f), ratio %.2f\n",
    ot, oc, ox, pt, pc, px, (pt > 0 ? ot / pt : 0)
  printf "median peak RSS: clock %.1f MB, xclock %.1f MB, ratio %.2f\n", om, pm, (pm > 0 ? om / pm : 0)
}'
