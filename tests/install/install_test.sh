#!/usr/bin/env bash
# The clock installed as a desktop program: `cmake --install --strip` into a scratch prefix puts
# there both programs (stripped, answering --version), their manual pages, the desktop entry and
# the AppStream metainfo (both valid), and the hicolor icons at their sizes. With --package, the
# Debian package too: built by CPack, its dependencies named, installed into and removed from a
# scratch root with dpkg --root (never onto this system).
# Usage: install_test.sh BUILD_DIR [--package]
set -euo pipefail
build="$(realpath "$1")"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/vitrane2-install-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}
need desktop-file-validate appstreamcli file identify man

# Checks an installed tree under $1 (the prefix's root, e.g. $scratch/prefix or $root/usr).
check_tree() {
  local prefix="$1"
  for program in vitrane2 vitrane2-snapshot; do
    [ -x "$prefix/bin/$program" ] || { fail "$program not installed"; continue; }
    file "$prefix/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
    "$prefix/bin/$program" --version | grep -q "^$program [0-9]" || fail "$program --version"
    man -l --warnings "$prefix/share/man/man1/$program.1" 2>"$scratch/man.log" >"$scratch/man.txt"
    [ -f "$prefix/share/man/man1/$program.1" ] && [ ! -s "$scratch/man.log" ] ||
      fail "manual page of $program: $(cat "$scratch/man.log" 2>/dev/null)"
  done
  local entry="$prefix/share/applications/vitrane2.desktop"
  desktop-file-validate "$entry" || fail "desktop entry not valid"
  for key in GenericName Keywords 'Name\[ja\]'; do
    grep -q "^$key=" "$entry" || fail "desktop entry without $key"
  done
  appstreamcli validate --no-net "$prefix/share/metainfo/org.vitrane2.Vitrane2.metainfo.xml" \
    >"$scratch/appstream.log" || fail "metainfo not valid: $(cat "$scratch/appstream.log")"
  for size in 16 32 48 64 128 256; do
    local icon="$prefix/share/icons/hicolor/${size}x${size}/apps/vitrane2.png"
    [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] ||
      fail "no ${size}x${size} icon"
  done
}

cmake --install "$build" --prefix "$scratch/prefix" --strip >/dev/null
check_tree "$scratch/prefix"

if [ "${2:-}" = --package ]; then
  need cpack dpkg dpkg-deb
  (cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >/dev/null)
  deb="$(ls "$scratch"/cpack/vitrane2_*.deb)"
  depends="$(dpkg-deb -f "$deb" Depends)"
  for font in fonts-liberation fonts-ipafont-gothic; do
    grep -q "$font" <<<"$depends" || fail "the package does not depend on $font: $depends"
  done
  # A scratch root with an empty package database; dependencies are not there, so dpkg is told
  # to go on without them.
  root="$scratch/root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  : >"$root/var/lib/dpkg/status"
  : >"$root/var/lib/dpkg/available"
  dpkg_root() {
    dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless \
      --log="$scratch/dpkg-root.log" "$@"
  }
  dpkg_root -i "$deb" >"$scratch/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$scratch/dpkg.log")"
  check_tree "$root/usr"
  dpkg_root --purge vitrane2 >"$scratch/dpkg.log" 2>&1 || fail "dpkg --purge: $(cat "$scratch/dpkg.log")"
  left="$(find "$root" -type f ! -path "$root/var/lib/dpkg/*")"
  [ -z "$left" ] || fail "files left after the package was removed: $left"
fi

[ "$failures" -eq 0 ] && echo "install: all checks passed"
exit $((failures > 0))
