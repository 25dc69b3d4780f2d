# xvfb_session.sh: sourced by the scripts that time or weigh the clock on private X servers.
# Makes a temporary folder ($work), removes it and stops every process listed in $pids at exit,
# and starts Xvfb servers on free displays (-displayfd, -noreset) of a given size.

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# start_xvfb WxH: a fresh 24-bit Xvfb of that size; sets xvfb_pid and display_number.
start_xvfb() {
  local fifo="$work/fifo.$RANDOM"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!; pids+=("$xvfb_pid")
  read -r display_number <"$fifo"
  rm -f "$fifo"
}
