#!/usr/bin/env bash
# Installs the Debian packages Vitrane2 needs. `./setup.sh` for building and running the clock,
# `./setup.sh test` also for the tests (Xvfb, a window manager, the Windows cross build, Wine).
set -euo pipefail
run_as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(build-essential cmake pkg-config libfreetype-dev libfontconfig-dev libpng-dev
          libx11-dev libxext-dev libxrandr-dev libxdamage-dev libxfixes-dev libxinerama-dev
          fonts-liberation fonts-ipafont-gothic
          libgtest-dev libgmock-dev libbenchmark-dev)
if [ "${1:-}" = "test" ]; then
  packages+=(xvfb openbox xdotool x11-apps x11-utils imagemagick clang libclang-rt-dev
             g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
             fluxbox icewm xfwm4 xfconf metacity marco mate-settings-daemon-common mutter
             kwin-x11 i3-wm xcompmgr picom tint2 x11-xserver-utils dbus-daemon)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  run_as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive run_as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
