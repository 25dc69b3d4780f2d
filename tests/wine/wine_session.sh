# wine_session.sh: sourced by the Wine tests. Starts a private X server (Xvfb, -noreset) and a
# fresh Wine prefix on it, and stops both, whatever happened, when the test exits.
# Limits: 64-bit Wine only; the X server is 1024 x 768 at 24 bits.

wine_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

wine_log() { echo "[$(date +%H:%M:%S)] $*"; }

wine_session_stop() {
    local status=$?
    set +e
    if [ -n "${WINEPREFIX:-}" ] && [ -d "${WINEPREFIX}" ]; then
        timeout 20 wineserver -k >/dev/null 2>&1
        timeout 20 wineserver -w >/dev/null 2>&1
    fi
    if [ -n "${wine_xvfb_pid:-}" ]; then
        kill "$wine_xvfb_pid" 2>/dev/null
        wait "$wine_xvfb_pid" 2>/dev/null
    fi
    if [ -n "${wine_artifacts:-}" ] && [ -d "${wine_tmp:-}" ]; then
        mkdir -p "$wine_artifacts"
        find "$wine_tmp" -maxdepth 2 \( -name '*.png' -o -name '*.log' -o -name '*.ini' -o -name '*.txt' \) \
            -exec cp {} "$wine_artifacts"/ \; 2>/dev/null
    fi
    [ -n "${wine_tmp:-}" ] && rm -rf "$wine_tmp"
    exit $status
}

# wine_session_start NAME: sets wine_tmp, DISPLAY, WINEPREFIX and the Wine environment.
wine_session_start() {
    local name=$1
    for tool in Xvfb wine wineboot wineserver import display; do
        command -v "$tool" >/dev/null || wine_fail "$tool is not installed (./setup.sh windows)"
    done
    wine_tmp=$(mktemp -d "/tmp/vitrane2-$name.XXXXXX")
    trap wine_session_stop EXIT
    trap 'exit 130' INT TERM

    # -displayfd picks a free display number and writes it once the server accepts clients.
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 \
        3>"$wine_tmp/display" 2>"$wine_tmp/xvfb.log" &
    wine_xvfb_pid=$!
    local waited=0
    while [ ! -s "$wine_tmp/display" ]; do
        kill -0 "$wine_xvfb_pid" 2>/dev/null || wine_fail "Xvfb did not start: $(cat "$wine_tmp/xvfb.log")"
        [ $waited -ge 100 ] && wine_fail "Xvfb gave no display within 10 s"
        sleep 0.1
        waited=$((waited + 1))
    done
    export DISPLAY=":$(head -n1 "$wine_tmp/display")"

    export WINEPREFIX="$wine_tmp/prefix" WINEARCH=win64 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    wine_log "Xvfb on $DISPLAY; creating a fresh Wine prefix"
    # A first wineboot now and then fails to load kernel32 on a loaded machine; one retry in a
    # new prefix settles it.
    if ! timeout 180 wineboot -i >"$wine_tmp/wineboot.log" 2>&1; then
        wine_log "wineboot -i failed ($(tail -n1 "$wine_tmp/wineboot.log")); retrying once"
        timeout 20 wineserver -k >/dev/null 2>&1 || true
        rm -rf "$WINEPREFIX"
        timeout 180 wineboot -i >"$wine_tmp/wineboot.log" 2>&1 || wine_fail "wineboot -i failed or timed out"
    fi
    timeout 60 wineserver -w || wine_fail "wineserver did not settle after wineboot"
    # Unmanaged windows and no virtual desktop (a fresh prefix has none): the screen device
    # context then reads the real X root window.
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
        >/dev/null 2>&1 || wine_fail "could not set the X11 driver's Managed setting"
    if timeout 60 wine reg query 'HKCU\Software\Wine\Explorer' /v Desktop >/dev/null 2>&1; then
        wine_fail "the prefix asks for a virtual desktop"
    fi
    timeout 60 wineserver -w
    wine_log "Wine prefix ready"
}
