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

# Google Benchmark prints a time with its unit in the next column, and a counter with an SI
# suffix (7.7m is 0.0077).
seconds='
function secs(v, unit) {
    return unit == "ns" ? v / 1e9 : unit == "us" ? v / 1e6 : unit == "ms" ? v / 1e3 : v
}
function counter(text) {
    if (text ~ /m$/) return substr(text, 1, length(text) - 1) / 1e3
    if (text ~ /u$/) return substr(text, 1, length(text) - 1) / 1e6
    if (text ~ /k$/) return substr(text, 1, length(text) - 1) * 1e3
    return text + 0
}
'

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
        bench_edt_review)
            # Steps 4-6 of the E店通 window, whole process: under 1 s at 20,000 rows, 2 s at 60,000.
            awk "$seconds"'/^BM_Step[456]/ {
                    split($1, part, "/"); rows = part[2]; wall = secs($2, $3)
                    for (i = 1; i <= NF; i++) if ($i ~ /^cpu_s=/) cpu = counter(substr($i, 7))
                    target = rows >= 60000 ? 2 : 1
                    printf "ROW\tE店通 step %s, whole process (%d rows)\twall %.3f s (cpu %.3f s)\t-\t-\t< %d s\t%s\n",
                        substr(part[1], 8, 1), rows, wall, cpu, target, (wall < target) ? "yes" : "NO"
                 }' "$logs/$name.log" >>"$rows"
            ran "$name" "$status"
            ;;
        bench_sheet_pdf)
            awk "$seconds"'/^wholeProcess/ {
                    wall = secs($2, $3)
                    printf "ROW\t2,000-row sheet to PDF, whole process\twall %.3f s\t-\t-\t< 2 s\t%s\n",
                        wall, (wall < 2) ? "yes" : "NO"
                 }' "$logs/$name.log" >>"$rows"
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
    status=${PIPESTATUS[0]}
    grep -P '^ROW\t' "$logs/$name.log" >>"$rows"
    ran "$name" "$status"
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
