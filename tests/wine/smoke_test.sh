#!/usr/bin/env bash
# smoke_test.sh: runs the Windows executable under Wine on Xvfb over a known wallpaper, checks
# from a screenshot that the clock area shows the wallpaper tinted by Real A, opens the popup
# menu and checks that its first item is drawn with glyphs (not empty boxes), closes the clock
# with WM_CLOSE and checks the settings file it leaves beside itself (a first run's file).
# The clock runs as the README says for a prefix that is not Japanese: a Japanese locale for
# the process (generated in the test's own folder when the system has none) and a font link
# from the menu and caption fonts to IPAPGothic.
# Usage: smoke_test.sh MINGW_BUILD_DIR NATIVE_BUILD_DIR [ARTIFACT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mingw_build=$(cd "${1:?mingw build directory}" && pwd)
native_build=$(cd "${2:?native build directory}" && pwd)
wine_artifacts=${3:+$(mkdir -p "$3" && cd "$3" && pwd)}
check="$native_build/screen_check"
for file in "$mingw_build/vitrane2.exe" "$mingw_build/clock_ctl.exe" "$check"; do
    [ -x "$file" ] || [ -f "$file" ] || { echo "FAIL: $file is missing (build it first)" >&2; exit 1; }
done
# shellcheck source=wine_session.sh
. "$here/wine_session.sh"
wine_session_start smoke

# The wallpaper, and proof that the root shows it before the clock starts.
"$check" wallpaper 1024 768 "$wine_tmp/wallpaper.ppm"
timeout 20 display -window root "$wine_tmp/wallpaper.ppm" >/dev/null 2>&1 || true
timeout 20 import -window root -depth 8 "$wine_tmp/before.ppm" || wine_fail "no screenshot of the root window"
"$check" root "$wine_tmp/before.ppm" >/dev/null || wine_fail "the wallpaper did not reach the root window"
wine_log "wallpaper on the root window"

# The Japanese locale: the system's when it has one, else compiled into the test's folder.
japanese=(env LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8)
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
    command -v localedef >/dev/null || wine_fail "localedef is not installed (./setup.sh test)"
    [ -f /usr/share/i18n/locales/ja_JP ] || wine_fail "the ja_JP locale source is missing (package locales: ./setup.sh test)"
    mkdir -p "$wine_tmp/locale"
    localedef -i ja_JP -f UTF-8 "$wine_tmp/locale/ja_JP.UTF-8" >"$wine_tmp/localedef.log" 2>&1 ||
        wine_fail "localedef could not build ja_JP.UTF-8: $(tail -n1 "$wine_tmp/localedef.log")"
    japanese=(env LOCPATH="$wine_tmp/locale" LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8)
fi
# The font link: what the faces the prefix's "MS Shell Dlg" resolves to lack (Liberation Sans
# for menus, its bold face for captions), IPAPGothic draws.
font_link='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
for face in "Liberation Sans" "Liberation Sans Bold"; do
    timeout 60 wine reg add "$font_link" /v "$face" /t REG_MULTI_SZ /d "ipagp.ttf,IPAPGothic" /f \
        >/dev/null 2>&1 || wine_fail "could not link $face to IPAPGothic"
done
timeout 60 wineserver -w
wine_log "Japanese locale and font link set"

# A fresh folder: no settings file yet.
run="$wine_tmp/run"
mkdir "$run"
cp "$mingw_build/vitrane2.exe" "$mingw_build/clock_ctl.exe" "$run"/
cd "$run"
"${japanese[@]}" wine vitrane2.exe >"$wine_tmp/clock.log" 2>&1 &
clock_pid=$!
wine_log "started vitrane2.exe (pid $clock_pid)"

where=""
for _ in $(seq 1 60); do
    kill -0 "$clock_pid" 2>/dev/null || wine_fail "vitrane2.exe ended early: $(cat "$wine_tmp/clock.log")"
    if where=$(timeout 20 wine clock_ctl.exe where 2>/dev/null | tr -d '\r') && [ -n "$where" ]; then
        break
    fi
    where=""
    sleep 0.5
done
[ -n "$where" ] || wine_fail "no window of class Vitrane2 appeared within 30 s"
wine_log "clock window: $where"
read -r _ wl wt wr wb _ cl ct cr cb _ caption <<<"$where"

# The first full repaint follows the show at once; allow a few seconds for it.
painted=no
for attempt in $(seq 1 15); do
    sleep 1
    timeout 20 import -window root -depth 8 "$wine_tmp/shot.ppm" || continue
    if "$check" clock "$wine_tmp/shot.ppm" "$wl" "$wt" "$wr" "$wb" "$cl" "$ct" "$cr" "$cb" \
        "$caption" >"$wine_tmp/check.log" 2>&1; then
        painted=yes
        break
    fi
done
cat "$wine_tmp/check.log"
convert "$wine_tmp/shot.ppm" "$wine_tmp/screenshot.png" 2>/dev/null || true
[ $painted = yes ] || wine_fail "the clock area does not show the wallpaper tinted by Real A"
wine_log "the clock area shows the wallpaper tinted by Real A (screenshot $attempt)"

# The popup menu (the M key's): its first item is drawn with glyphs, then it closes again.
timeout 20 wine clock_ctl.exe menu || wine_fail "could not open the clock's popup menu"
popup=""
for _ in $(seq 1 20); do
    if popup=$(timeout 20 wine clock_ctl.exe popup 2>/dev/null | tr -d '\r') && [ -n "$popup" ]; then
        break
    fi
    popup=""
    sleep 0.5
done
[ -n "$popup" ] || wine_fail "the popup menu did not open within 10 s"
wine_log "popup menu: $popup"
read -r _ pl pt pr pb _ <<<"$popup"
glyphs=no
for attempt in $(seq 1 5); do
    sleep 1
    timeout 20 import -window root -depth 8 "$wine_tmp/menu.ppm" || continue
    if "$check" menuitem "$wine_tmp/menu.ppm" "$pl" "$pt" "$pr" "$pb" >"$wine_tmp/menu.log" 2>&1; then
        glyphs=yes
        break
    fi
done
cat "$wine_tmp/menu.log"
convert "$wine_tmp/menu.ppm" "$wine_tmp/menu.png" 2>/dev/null || true
[ $glyphs = yes ] || wine_fail "the popup menu's first item is not drawn with glyphs"
wine_log "the popup menu's first item is drawn with glyphs (screenshot $attempt)"
timeout 20 wine clock_ctl.exe endmenu || wine_fail "could not close the popup menu"
closed=no
for _ in $(seq 1 20); do
    if ! timeout 20 wine clock_ctl.exe popup >/dev/null 2>&1; then
        closed=yes
        break
    fi
    sleep 0.5
done
[ $closed = yes ] || wine_fail "the popup menu did not close within 10 s"

timeout 20 wine clock_ctl.exe close || wine_fail "could not post WM_CLOSE to the clock"
exited=no
for _ in $(seq 1 100); do
    if ! kill -0 "$clock_pid" 2>/dev/null; then
        exited=yes
        break
    fi
    sleep 0.2
done
[ $exited = yes ] || wine_fail "vitrane2.exe did not end within 20 s of WM_CLOSE"
clock_status=0
wait "$clock_pid" || clock_status=$?
[ $clock_status -eq 0 ] || wine_fail "vitrane2.exe ended with status $clock_status"
wine_log "vitrane2.exe closed with status 0"

[ -f "$run/vitrane2.ini" ] || wine_fail "no vitrane2.ini beside the executable"
expected=$'[Vitrane2]\npos=10, 10, 210, 210\nstate=16302\nwait=60\ncolors=ffb66c,d5be9b,ffb66c,d5be9b,0,0,0,0,0,0,0,0,0,0,0,0,0,0'
actual=$(tr -d '\r' <"$run/vitrane2.ini")
if [ "$actual" != "$expected" ]; then
    echo "vitrane2.ini differs from a first run's file:" >&2
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    wine_fail "unexpected settings file"
fi
cp "$run/vitrane2.ini" "$wine_tmp/"
echo "$actual"
wine_log "PASS: Wine smoke test"
