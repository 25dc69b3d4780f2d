#!/usr/bin/env bash
# Starts the clock on the X11 desktop; without a display, runs it on the headless desktop with
# the snapshot tool (arguments are passed to it, see --help) and says where its picture is.
set -euo pipefail
cd "$(dirname "$0")"
if [ -n "${DISPLAY:-}" ] && { ! command -v xdpyinfo >/dev/null || xdpyinfo >/dev/null 2>&1; }; then
  exec ./build/vitrane2
fi
if [ ! -x ./build/vitrane2-snapshot ]; then
  echo "No display, and ./build/vitrane2-snapshot is not built: run the build command first." >&2
  exit 1
fi
picture="$(pwd)/vitrane2-snapshot.png"
./build/vitrane2-snapshot --output "$picture" "$@"
echo "No display: the clock ran on the headless desktop; its picture is $picture"
