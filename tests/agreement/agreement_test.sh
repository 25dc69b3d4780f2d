#!/usr/bin/env bash
# agreement_test.sh: runs the drawing script against the platform layer (headless desktop)
# and under Wine, and compares the two outputs step by step (gdi_compare lists the accepted
# differences with their reasons).
# Usage: agreement_test.sh MINGW_BUILD_DIR NATIVE_BUILD_DIR [ARTIFACT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mingw_build=$(cd "${1:?mingw build directory}" && pwd)
native_build=$(cd "${2:?native build directory}" && pwd)
wine_artifacts=${3:+$(mkdir -p "$3" && cd "$3" && pwd)}
for file in "$mingw_build/gdi_script.exe" "$native_build/gdi_script" "$native_build/gdi_compare"; do
    [ -f "$file" ] || { echo "FAIL: $file is missing (build it first)" >&2; exit 1; }
done
# shellcheck source=../wine/wine_session.sh
. "$here/../wine/wine_session.sh"
wine_session_start agreement

VITRANE2_BACKEND=headless timeout 60 "$native_build/gdi_script" "$wine_tmp/layer.txt" ||
    wine_fail "the drawing script failed on the platform layer"
cp "$mingw_build/gdi_script.exe" "$wine_tmp/"
(cd "$wine_tmp" && timeout 120 wine gdi_script.exe wine.txt) ||
    wine_fail "the drawing script failed under Wine"
wine_log "drawing script ran on both; comparing"
"$native_build/gdi_compare" "$wine_tmp/layer.txt" "$wine_tmp/wine.txt" | tee "$wine_tmp/compare.log"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || wine_fail "the layer's drawing differs from Wine's where no difference is listed"
wine_log "PASS: GDI agreement"
