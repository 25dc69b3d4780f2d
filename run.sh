#!/usr/bin/env bash
# Starts the clock on the X11 desktop; without a display, runs it on the headless desktop and
# writes a picture of it instead.
set -euo pipefail
cd "$(dirname "$0")"
if [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null && xdpyinfo >/dev/null 2>&1; then
  exec ./build/vitrane2
fi
if [ -x ./build/vitrane2-snapshot ]; then
  ./build/vitrane2-snapshot --output vitrane2-snapshot.png
  echo "No display: the clock ran on the headless desktop; its picture is $(pwd)/vitrane2-snapshot.png"
else
  VITRANE2_BACKEND=headless VITRANE2_SCREENSHOT=vitrane2-snapshot.png timeout 3 ./build/vitrane2 || true
  echo "No display: the clock ran on the headless desktop; its picture is $(pwd)/vitrane2-snapshot.png"
fi
