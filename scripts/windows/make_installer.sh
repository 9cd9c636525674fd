#!/usr/bin/env bash
# Builds the Windows installer from the gathered programs (build/windows/dist, target
# windows-dist) with NSIS: scripts/windows/make_installer.sh BUILD_DIR
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:?usage: make_installer.sh BUILD_DIR}")
dist=$build/dist
out=$build/Tandorel盘点工具-安装.exe
[ -f "$dist/tandorel.exe" ] || { echo "make_installer: $dist has no tandorel.exe" >&2; exit 1; }

# The lists of files to install and to remove, from what is in dist, folders last.
files=$build/installer-files.nsh
unfiles=$build/installer-unfiles.nsh
: > "$files"
: > "$unfiles"
(cd "$dist" && find . -type d | sort) | while read -r d; do
    rel=${d#.}
    rel=${rel#/}
    win=${rel//\//\\}
    echo "SetOutPath \"\$INSTDIR${rel:+\\$win}\"" >> "$files"
    (cd "$dist/$d" && find . -maxdepth 1 -type f | sort) | while read -r f; do
        echo "File \"$dist/${rel:+$rel/}${f#./}\"" >> "$files"
        echo "Delete \"\$INSTDIR\\${rel:+$win\\}${f#./}\"" >> "$unfiles"
    done
done
(cd "$dist" && find . -mindepth 1 -type d | sort -r) | while read -r d; do
    rel=${d#./}
    echo "RMDir \"\$INSTDIR\\${rel//\//\\}\"" >> "$unfiles"
done
echo "SetOutPath \"\$INSTDIR\"" >> "$files"

makensis -V2 -INPUTCHARSET UTF8 -DDIST="$dist" -DFILES="$files" -DUNFILES="$unfiles" \
    -DOUTFILE="$out" "$repo/packaging/windows/installer.nsi"
echo "make_installer: $out"
