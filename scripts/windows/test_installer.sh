#!/usr/bin/env bash
# Installs the Windows installer silently into the Wine prefix, runs the installed
# tandorel-cli.exe (with nothing but the installed folder to load its DLLs from) on a small
# store, uninstalls, and checks that nothing of it is left.
#   scripts/windows/test_installer.sh BUILD_DIR
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:?usage: test_installer.sh BUILD_DIR}")
installer="$build/Tandorel盘点工具-安装.exe"
export WINEPREFIX=${WINEPREFIX:-$repo/build/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64 LC_ALL=C.UTF-8
unset WINEPATH WINEQT_PLUGIN_PATH
bash "$repo/scripts/windows/wine_prefix.sh"
# One Wine server for the prefix, kept for a minute after its last program: starting it with
# every program would cost seconds each time.
wineserver -p60 2>/dev/null || true

app="Tandorel盘点工具"
dir="$WINEPREFIX/drive_c/Program Files/$app"
desktop="$WINEPREFIX/drive_c/users/Public/Desktop/$app.lnk"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$app"
fail() { echo "test_installer: $*" >&2; exit 1; }

[ ! -e "$dir" ] || fail "$dir exists before the installation"
wine "$installer" /S
wineserver -w
for f in tandorel.exe tandorel-cli.exe tandorel-sheet-pdf.exe 卸载.exe Qt6Core.dll Qt6Widgets.dll \
        icuuc72.dll libzip.dll zlib1.dll libstdc++-6.dll platforms/qwindows.dll \
        styles/qwindowsvistastyle.dll imageformats/qjpeg.dll translations/qtbase_zh_CN.qm; do
    [ -f "$dir/$f" ] || fail "the installation lacks $f"
done
for link in "$desktop" "$menu/$app.lnk"; do
    [ -f "$link" ] || fail "no shortcut $link"
    info=$(lnkinfo "$link")
    grep -q 'Working directory.*Program Files.Tandorel盘点工具$' <<<"$info" &&
        grep -q 'Local path.*tandorel\.exe$' <<<"$info" || fail "$link does not lead to tandorel.exe"
done
echo "test_installer: installed $(find "$dir" -type f | wc -l) files, shortcuts on the desktop and in the Start menu"

# The installed tool on a small store, steps 1 to 3.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cli=(wine "C:\\Program Files\\$app\\tandorel-cli.exe")
/usr/bin/python3 "$repo/scripts/windows/store_steps.py" --items 60 --runs 1 --keep "$work" -- \
    "${cli[@]}" >/dev/null
out=$("${cli[@]}" edt 1 2 3 --store 松林店 --drive-d "$work/D" --desktop "$work/Desktop" \
    --now '2024-05-03 14:07:09' --answer yes 2>&1) || fail "tandorel-cli.exe edt 1 2 3 failed: $out"
result="$work/D/松林店 2024-05-03 盘点/处理结果"
[ -f "$result/预盘单仓库总和/预盘单仓库总和.xls" ] && [ -f "$result/电子货架表.xlsx" ] ||
    fail "edt 1 2 3 left no results: $out"
/usr/bin/python3 -c 'import sys, xlrd, openpyxl
book = xlrd.open_workbook(sys.argv[1]); assert book.sheet_by_index(0).nrows > 1
wb = openpyxl.load_workbook(sys.argv[2]); assert wb.active.max_row > 1' \
    "$result/预盘单仓库总和/预盘单仓库总和.xls" "$result/电子货架表.xlsx" ||
    fail "the results do not read back"
echo "test_installer: the installed tandorel-cli.exe ran edt 1 2 3"

wine "$dir/卸载.exe" /S
wineserver -w
[ ! -e "$dir" ] || fail "left after uninstalling: $(find "$dir" | head)"
[ ! -e "$desktop" ] || fail "the desktop shortcut is left"
[ ! -e "$menu" ] || fail "the Start-menu folder is left"
echo "test_installer: uninstalled, nothing left"
