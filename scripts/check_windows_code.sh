#!/usr/bin/env bash
# Compiles the Windows-only code with Debian's mingw-w64 cross compiler, so that a
# Windows branch that no longer builds is seen here and not first on a store's PC.
# Only files whose dependencies exist for Windows on this machine are compiled: the
# shell (explorer, default programs, .lnk shortcuts), the clock, drive D and packing.
set -euo pipefail
cd "$(dirname "$0")/.."

cxx=x86_64-w64-mingw32-g++-posix
if ! command -v "$cxx" >/dev/null; then
    echo "check_windows_code: $cxx is missing (package g++-mingw-w64-x86-64-posix)" >&2
    exit 1
fi

files=(
    frame/shell_real_win.cpp
    frame/program_win.cpp
    sheet/error_text_win.cpp
    frame/shell_lnk.cpp
    frame/system_clock.cpp
    frame/step_context.cpp
    stocktake_edt/pack_step.cpp
)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for f in "${files[@]}"; do
    "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror -I. -c "$f" -o "$out/$(basename "$f").o"
done
echo "check_windows_code: ${#files[@]} files compile for Windows"
