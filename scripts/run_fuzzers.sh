#!/usr/bin/env bash
# Runs every fuzz target for a few seconds over its seed corpus. Any finding (a crash, a
# sanitizer report, a leak, a timeout, running out of memory) fails the pass: the report is
# shown and the input that caused it is kept under build/fuzz/findings/.
set -uo pipefail
build=${1:-build/fuzz}
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-20}
findings="$build/findings"
mkdir -p "$findings"
findings=$(cd "$findings" && pwd)
shopt -s nullglob

# UBSan reports are findings too, with the stack that shows where.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
targets=0
for src in "$root"/fuzz/*.cpp; do
    name=$(basename "$src" .cpp)
    exe="$build/fuzz/$name"
    targets=$((targets + 1))
    if [ ! -x "$exe" ]; then
        echo "fuzz: $name is not built ($exe)"
        failed+=("$name")
        continue
    fi
    seeds="$root/fuzz/seeds/$name"
    work=$(mktemp -d)
    log=$(mktemp)
    [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
    rm -f "$findings/$name-"*
    echo "fuzz: $name for ${seconds}s"
    "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=262144 -timeout=25 \
        -artifact_prefix="$findings/$name-" "$work" >"$log" 2>&1
    status=$?
    # A sanitizer or libFuzzer report without a failing exit still counts.
    if [ $status -ne 0 ] || grep -qE "runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|SUMMARY: " "$log"; then
        failed+=("$name")
        echo "fuzz: $name FOUND A PROBLEM (exit $status); the report:"
        # The report starts at the sanitizer's or libFuzzer's first line about it.
        start=$(grep -nE "runtime error:|==[0-9]+==ERROR|ERROR: libFuzzer|^==[0-9]+== ERROR" "$log" | head -n 1 | cut -d: -f1)
        if [ -n "$start" ]; then
            tail -n +"$((start > 5 ? start - 5 : 1))" "$log" | head -n 120
        else
            tail -n 60 "$log"
        fi
        ls -1 "$findings/$name-"* 2>/dev/null | sed 's/^/fuzz: input kept at /'
    else
        tail -n 2 "$log"
    fi
    rm -rf "$work" "$log"
done

if [ $targets -eq 0 ]; then
    echo "fuzz: no fuzz targets found under $root/fuzz"
    exit 1
fi
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz: FAILED: ${failed[*]}"
    exit 1
fi
echo "fuzz: all $targets targets ran clean"
