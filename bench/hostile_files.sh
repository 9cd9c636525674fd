#!/usr/bin/env bash
# Whole-process cost of the hand-made hostile workbooks (tests/sheet/hostile_files.py, full
# size): each is read (and, for the whole-sheet merges, converted to .xlsx) by tandorel-cli
# as a user's step would; wall time and peak memory per file. Each should be a clear
# refusal or a small result well under 2 s and 200 MB.
#   usage: bench/hostile_files.sh [build dir, default build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/release}/tandorel-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/tests/sheet/hostile_files.py" "$work"
printf '%-38s %8s %10s  %s\n' file seconds "peak MB" "exit: last line printed"
for f in "$work"/*; do
    name=$(basename "$f")
    args=(sheet stat "$f")
    case $name in merge_*) args=(sheet convert "$f" "$work/out-$name.xlsx") ;; esac
    status=0
    /usr/bin/time -f '%e %M' -o "$work/time" "$cli" "${args[@]}" >"$work/out" 2>&1 || status=$?
    read -r secs kb < <(tail -n 1 "$work/time")
    outcome="exit $status: $(tail -n 1 "$work/out" | sed "s|$work/||")"
    printf '%-38s %8s %10s  %s\n' "$name" "$secs" "$((kb / 1024))" "$outcome"
done
