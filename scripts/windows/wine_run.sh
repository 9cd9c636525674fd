#!/usr/bin/env bash
# Runs a program of the Windows build under Wine: the launcher ctest uses for every test
# program of build/windows (CMAKE_CROSSCOMPILING_EMULATOR), and the way to start the
# window or tandorel-cli.exe by hand.
#
#   wine_run.sh PROGRAM.exe ARGS...           a test program: with the Linux-side
#                                             command helper the checkers run through
#   wine_run.sh --from-host PROGRAM.exe ARGS...  started by a Linux command: absolute
#                                             Linux paths among ARGS become Z:\ paths
#
# Environment: TANDOREL_WIN_PREFIX (the unpacked mingw64 prefix, default
# build/mingw64-prefix), WINEPREFIX (default build/wineprefix, made on first use).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

from_host=0
if [ "${1:-}" = "--from-host" ]; then
    from_host=1
    shift
fi
program=${1:?usage: wine_run.sh [--from-host] PROGRAM.exe ARGS...}
shift

deps=${TANDOREL_WIN_PREFIX:-$repo/build/mingw64-prefix}
export WINEPREFIX=${WINEPREFIX:-$repo/build/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# Wine reads Unix arguments and file names in the locale's encoding: UTF-8 always.
export LC_ALL=C.UTF-8
bash "$repo/scripts/windows/wine_prefix.sh"
# One Wine server for the prefix, kept for a minute after its last program: starting it with
# every program would cost seconds each time.
wineserver -p60 2>/dev/null || true

# The DLLs of the prefix and Qt's plugins, without copying them beside every program.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
export WINEPATH="$(winpath "$deps/bin")"
export WINEQT_PLUGIN_PATH="$(winpath "$deps/plugins")"
export WINEQT_FORCE_STDERR_LOGGING=1
# The offscreen platform reads fonts only from one folder: the CJK face with Latin letters.
if [ -z "${WINEQT_QPA_FONTDIR:-}" ]; then
    font=$(fc-match -f '%{file}' 'Noto Sans CJK SC' 2>/dev/null || true)
    [ -n "$font" ] && export WINEQT_QPA_FONTDIR="$(winpath "$(dirname "$font")")"
fi

if [ "$from_host" = 1 ]; then
    args=()
    for a in "$@"; do
        if [[ "$a" == /* ]]; then args+=("$(winpath "$a")"); else args+=("$a"); fi
    done
    exec wine "$program" "${args[@]}"
fi

# The helper that runs the Linux checkers for the test program (scripts/windows/host_commands.py).
work=$(mktemp -d)
token=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
python3 "$repo/scripts/windows/host_commands.py" --port-file "$work/port" --token "$token" \
    --wineprefix "$WINEPREFIX" &
helper=$!
cleanup() {
    kill "$helper" 2>/dev/null || true
    wait "$helper" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -s "$work/port" ] && break
    sleep 0.05
done
export TANDOREL_HOST_PORT=$(cat "$work/port") TANDOREL_HOST_TOKEN=$token
set +e
wine "$program" "$@"
rc=$?
set -e
exit $rc
