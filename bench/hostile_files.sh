#!/usr/bin/env bash
# Whole-process cost of the hand-made hostile workbooks (tests/sheet/hostile_files.py, full
# size): each is read (and, for the whole-sheet merges, converted to .xlsx) by tandorel-cli
# as a user's step would; wall time and peak memory per file. Each must be a clear
# refusal or a small result under 2 s and 200 MB: one summary row per file says whether
# it is (a crash or a kill by a signal never is; a refusal exits with its own code).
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
    met=$(awk -v s="$secs" -v k="$kb" -v x="$status" \
        'BEGIN { print (s < 2 && k < 200 * 1024 && x < 126) ? "yes" : "NO" }')
    printf 'ROW\thostile file %s\twall %s s, peak %s MB, exit %s\t-\t-\t< 2 s, < 200 MB\t%s\n' \
        "$name" "$secs" "$((kb / 1024))" "$status" "$met"
done
