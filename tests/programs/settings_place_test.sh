#!/usr/bin/env bash
# The real clock, copied into folders of a scratch directory and run on the headless desktop
# until it closes: where its settings are saved, what it says on stderr when they cannot go
# where they should, and that a file it cannot write is left as it was. Cases that need
# permissions to hold run as the user "nobody" when this runs as root (skipped without setpriv).
# Usage: settings_place_test.sh CLOCK
set -euo pipefail
clock="$(realpath "$1")"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/vitrane2-place-XXXXXX")"
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
# Under the sanitizers, keep their summary of suppressed leaks out of the messages checked here.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs the copy of the clock at $1 with the environment that follows; its stderr goes to
# $scratch/stderr. As nobody when "as_nobody" is set and this runs as root.
run_clock() {
  local program="$1"; shift
  local -a prefix=()
  if [ "${as_nobody:-}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
    prefix=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  env -u XDG_CONFIG_HOME HOME="$scratch/home" VITRANE2_BACKEND=headless \
    VITRANE2_HEADLESS_RUN_MS=1500 "$@" "${prefix[@]}" "$program" 2>"$scratch/stderr" ||
    fail "$program ended with status $?"
}
install_clock() { mkdir -p "$1"; cp "$clock" "$1/vitrane2"; }
expect_no_message() {
  [ ! -s "$scratch/stderr" ] || fail "$1: unexpected message: $(cat "$scratch/stderr")"
}
first_run_state() { grep -q '^state=' "$1" 2>/dev/null; }
mkdir -p "$scratch/home"

# A build folder: beside the program, nothing said.
install_clock "$scratch/build"
run_clock "$scratch/build/vitrane2"
first_run_state "$scratch/build/vitrane2.ini" || fail "build folder: no settings beside the program"
expect_no_message "build folder"

# An installed bin folder (the README's prefix in the home): the configuration folder, private.
install_clock "$scratch/prefix/bin"
run_clock "$scratch/prefix/bin/vitrane2"
[ ! -e "$scratch/prefix/bin/vitrane2.ini" ] || fail "installed: settings left in the bin folder"
first_run_state "$scratch/home/.config/vitrane2/vitrane2.ini" ||
  fail "installed: no settings in ~/.config/vitrane2"
[ "$(stat -c %a "$scratch/home/.config/vitrane2")" = 700 ] || fail "installed: folder not 0700"
expect_no_message "installed"
run_clock "$scratch/prefix/bin/vitrane2" XDG_CONFIG_HOME="$scratch/xdg/new"
first_run_state "$scratch/xdg/new/vitrane2/vitrane2.ini" ||
  fail "installed: XDG_CONFIG_HOME with missing parents not used"

# A path longer than 260 characters.
deep="$scratch"
for part in a b c; do deep="$deep/$(printf "$part%.0s" $(seq 100))"; done
install_clock "$deep"
run_clock "$deep/vitrane2"
first_run_state "$deep/vitrane2.ini" || fail "long path: no settings beside the program"

# A settings file beside the program, through a symbolic link: written through it.
install_clock "$scratch/linked"
printf '[Vitrane2]\nwait=77\n' >"$scratch/linked-target.ini"
ln -s "$scratch/linked-target.ini" "$scratch/linked/vitrane2.ini"
run_clock "$scratch/linked/vitrane2"
[ -L "$scratch/linked/vitrane2.ini" ] || fail "link: replaced by a file"
grep -q '^wait=77$' "$scratch/linked-target.ini" && first_run_state "$scratch/linked-target.ini" ||
  fail "link: the target does not hold the saved settings"

# A write that fails part way (as on a full disk; here the file size limit): the old file stays
# whole and one line says the settings are not saved.
install_clock "$scratch/full"
printf '[Vitrane2]\nwait=61\n' >"$scratch/full/vitrane2.ini"
# (stderr through a pipe: the limit holds for every file the clock writes)
( trap '' XFSZ; ulimit -f 0
  exec env -u XDG_CONFIG_HOME HOME="$scratch/home" VITRANE2_BACKEND=headless \
    VITRANE2_HEADLESS_RUN_MS=1500 "$scratch/full/vitrane2" ) 2>&1 | cat >"$scratch/stderr"
[ "$(cat "$scratch/full/vitrane2.ini")" = "$(printf '[Vitrane2]\nwait=61')" ] ||
  fail "full: the old file changed"
[ "$(wc -l <"$scratch/stderr")" -eq 1 ] &&
  grep -q "cannot save the settings in $scratch/full/vitrane2.ini (File too large); they are not saved" \
    "$scratch/stderr" || fail "full: message was: $(cat "$scratch/stderr")"
[ -z "$(find "$scratch/full" -name '.vitrane2.ini.*')" ] || fail "full: a temporary file was left"

if [ "$(id -u)" -eq 0 ] && ! command -v setpriv >/dev/null; then
  echo "SKIP: setpriv is not installed: the permission cases need it when run as root"
  [ "$failures" -eq 0 ] && exit 77
  exit 1
fi

# A read-only portable file in a read-only folder: read, saved in the configuration folder
# (its other sections kept), one line naming both files and the reason, the file unchanged.
install_clock "$scratch/portable"
printf '[Vitrane2]\nwait=123\n[Other]\nkey=kept\n' >"$scratch/portable/vitrane2.ini"
before="$(sha256sum <"$scratch/portable/vitrane2.ini")"
chmod 444 "$scratch/portable/vitrane2.ini"
chmod 555 "$scratch/portable"
mkdir -p "$scratch/nobody-config"
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$scratch/nobody-config"
as_nobody=1 run_clock "$scratch/portable/vitrane2" XDG_CONFIG_HOME="$scratch/nobody-config"
saved="$scratch/nobody-config/vitrane2/vitrane2.ini"
grep -q '^wait=123$' "$saved" 2>/dev/null && grep -q '^key=kept$' "$saved" && first_run_state "$saved" ||
  fail "read-only: the settings were not read and saved in the configuration folder"
[ "$(sha256sum <"$scratch/portable/vitrane2.ini")" = "$before" ] || fail "read-only: file changed"
[ "$(wc -l <"$scratch/stderr")" -eq 1 ] &&
  grep -q "$scratch/portable/vitrane2.ini (Permission denied); saved them in $saved instead" \
    "$scratch/stderr" || fail "read-only: message was: $(cat "$scratch/stderr")"

# A writable file in a read-only folder: the write's temporary file cannot go there.
install_clock "$scratch/locked"
printf '[Vitrane2]\nwait=45\n' >"$scratch/locked/vitrane2.ini"
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$scratch/locked/vitrane2.ini"
chmod 666 "$scratch/locked/vitrane2.ini"
chmod 555 "$scratch/locked"
mkdir -p "$scratch/nobody-config2"
[ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$scratch/nobody-config2"
as_nobody=1 run_clock "$scratch/locked/vitrane2" XDG_CONFIG_HOME="$scratch/nobody-config2"
saved="$scratch/nobody-config2/vitrane2/vitrane2.ini"
grep -q '^wait=45$' "$saved" || fail "locked folder: settings not saved in the configuration folder"
grep -q "saved them in $saved instead" "$scratch/stderr" ||
  fail "locked folder: message was: $(cat "$scratch/stderr")"

# Nowhere to save: the folder is read-only and the configuration folder cannot be made (only as
# nobody, whose home cannot be made; another user's real home would be written).
[ "$(id -u)" -eq 0 ] || { exit $((failures > 0)); }
install_clock "$scratch/nowhere"
chmod 555 "$scratch/nowhere"
printf 'a file' >"$scratch/a-file"
as_nobody=1 run_clock "$scratch/nowhere/vitrane2" XDG_CONFIG_HOME="$scratch/a-file/config" \
  HOME="$scratch/a-file"
[ "$(wc -l <"$scratch/stderr")" -eq 1 ] &&
  grep -q "cannot save the settings in $scratch/nowhere/vitrane2.ini (Permission denied), nor in the configuration folder (.*); they are not saved" \
    "$scratch/stderr" || fail "nowhere: message was: $(cat "$scratch/stderr")"

[ "$failures" -eq 0 ] && echo "settings placement: all cases passed"
exit $((failures > 0))
