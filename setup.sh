#!/usr/bin/env bash
# Installs the Debian packages Vitrane2 needs. `./setup.sh` for building and running the clock;
# add one or more groups for more:
#   test      what the tests that ctest runs use (GoogleTest, Xvfb, window managers and
#             compositors, xdotool, ImageMagick, the desktop entry and AppStream validators)
#   windows   the Windows cross compiler and Wine (the Windows build and its tests)
#   fuzz      clang, its fuzzing runtime and Ninja (tests/fuzz/run.sh)
#   package   what CPack needs for the Debian package (dpkg-shlibdeps)
#   bench     Google Benchmark (-DVITRANE2_BENCHMARKS=ON)
# Example: ./setup.sh test windows
set -euo pipefail
run_as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(build-essential cmake pkg-config libfreetype-dev libfontconfig-dev libpng-dev
          libx11-dev libxext-dev libxrandr-dev libxdamage-dev libxfixes-dev libxinerama-dev
          fonts-liberation fonts-ipafont-gothic)
for group in "$@"; do
  case "$group" in
    test)
      packages+=(libgtest-dev libgmock-dev xvfb openbox xdotool x11-apps x11-utils
                 x11-xserver-utils imagemagick fluxbox icewm xfwm4 xfconf metacity marco
                 mate-settings-daemon-common mutter kwin-x11 i3-wm xcompmgr picom tint2 dbus-daemon
                 weston xwayland desktop-file-utils appstream man-db file util-linux) ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 xvfb locales) ;;
    fuzz) packages+=(clang libclang-rt-dev ninja-build) ;;
    package) packages+=(dpkg-dev) ;;
    bench) packages+=(libbenchmark-dev) ;;
    *) echo "setup.sh: unknown group '$group' (test, windows, fuzz, package, bench)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  run_as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive run_as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
