#!/usr/bin/env bash
# Runs every benchmark against a release build and ends with one summary table: figure,
# our result, the reference, the ratio, the target and whether it is met.
#
#   scripts/run_benchmarks.sh BUILD_DIR
#
# Each benchmark's whole output is kept in BUILD_DIR/bench-logs/ for the details.
set -uo pipefail

build=${1:?usage: run_benchmarks.sh BUILD_DIR}
here=$(cd "$(dirname "$0")/.." && pwd)
cli="$build/tandorel-cli"
logs="$build/bench-logs"
mkdir -p "$logs"
rows="$logs/summary.tsv"
: >"$rows"
failed=0

# Records a benchmark that has no target of its own: it ran, or it failed.
ran() {
    local name=$1 status=$2
    if [[ $status -eq 0 ]]; then
        printf 'ROW\t%s\tsee %s\t-\t-\t-\tran\n' "$name" "bench-logs/$name.log" >>"$rows"
    else
        printf 'ROW\t%s\tfailed (exit %s), see %s\t-\t-\t-\tNO\n' "$name" "$status" \
            "bench-logs/$name.log" >>"$rows"
        failed=1
    fi
}

echo "== whole-process figures on the store-shaped workload"
/usr/bin/python3 "$here/bench/whole_process.py" "$cli" 2>&1 | tee "$logs/whole_process.log"
status=${PIPESTATUS[0]}
grep -P '^ROW\t' "$logs/whole_process.log" >>"$rows"
[[ $status -eq 0 ]] || { ran whole_process "$status"; }

for bin in "$build"/bench/bench_*; do
    [[ -x $bin && -f $bin ]] || continue
    name=$(basename "$bin")
    echo "== $name"
    QT_QPA_PLATFORM=offscreen "$bin" 2>&1 | tee "$logs/$name.log"
    status=${PIPESTATUS[0]}
    case $name in
        bench_xls)
            # The like-for-like write figure (build the rows and save) against xlwt.
            line=$(grep -E '^  write: ours' "$logs/$name.log")
            if [[ -n $line ]]; then
                ours=$(sed -E 's/.*ours ([0-9.]+ ms).*/\1/' <<<"$line")
                ref=$(sed -E 's/.*xlwt ([0-9.]+ ms).*/\1/' <<<"$line")
                ratio=$(sed -E 's/.*ours is ([0-9.]+)x faster.*/\1x/' <<<"$line")
                met=$(awk -v r="${ratio%x}" 'BEGIN { print (r >= 20) ? "yes" : "NO" }')
                printf 'ROW\t.xls write, build + save (60000 rows x 9)\t%s\txlwt %s\t%s\t>= 20x\t%s\n' \
                    "$ours" "$ref" "$ratio" "$met" >>"$rows"
            fi
            ran "$name" "$status"
            ;;
        *) ran "$name" "$status" ;;
    esac
done

for script in "$here"/bench/bench_*.py; do
    name=$(basename "$script" .py)
    # Helpers of the C++ benchmarks, run by them.
    [[ $name == bench_xls_reference || $name == bench_xlsx ]] && continue
    echo "== $name"
    /usr/bin/python3 "$script" "$cli" 2>&1 | tee "$logs/$name.log"
    ran "$name" "${PIPESTATUS[0]}"
done

echo
echo "== summary"
{
    printf 'figure\tours\treference\tratio\ttarget\tmet\n'
    cut -f2- "$rows"
} | column -t -s $'\t'
if grep -qP '\tNO$' "$rows"; then
    echo "Some targets are not met (NO above)."
fi
exit $failed
