#!/usr/bin/env bash
# Runs every fuzz target for a few seconds over its seed corpus.
set -euo pipefail
build=${1:-build/fuzz}
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-20}
shopt -s nullglob
for src in "$root"/fuzz/*.cpp; do
    name=$(basename "$src" .cpp)
    seeds="$root/fuzz/seeds/$name"
    work=$(mktemp -d)
    [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
    echo "fuzz: $name for ${seconds}s"
    "$build/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=262144 "$work" 2>&1 | tail -n 3
    rm -rf "$work"
done
