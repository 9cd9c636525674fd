#!/usr/bin/env bash
# Makes the Wine prefix the Windows build runs in (WINEPREFIX), once: a temporary folder on
# the Z: drive, so that the files tests write have Linux paths the checkers can open.
set -euo pipefail
: "${WINEPREFIX:?}"
[ -f "$WINEPREFIX/.tandorel-ready" ] && exit 0
mkdir -p "$WINEPREFIX"
exec 9>"$WINEPREFIX.lock"
flock 9
[ -f "$WINEPREFIX/.tandorel-ready" ] && exit 0
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
wine wineboot -i >/dev/null 2>&1
temp="$WINEPREFIX/temp"
mkdir -p "$temp"
wintemp="Z:${temp//\//\\}"
for v in TEMP TMP; do
    wine reg add 'HKCU\Environment' /v "$v" /t REG_EXPAND_SZ /d "$wintemp" /f >/dev/null 2>&1
done
wineserver -w
touch "$WINEPREFIX/.tandorel-ready"
