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

# Every target a benchmark judges is one summary row it prints itself:
#   ROW<TAB>figure<TAB>ours<TAB>reference<TAB>ratio<TAB>target<TAB>yes|NO
# judged on unrounded figures. A benchmark that fails (exit status, or a Google Benchmark
# that reports an error) adds a row of its own that says so.
collect() {
    local name=$1 status=$2 log=$3
    grep -P '^ROW\t' "$log" >>"$rows"
    # A target named in a benchmark's own words must reach the summary too.
    if grep -v -P '^ROW\t' "$log" | grep -qi 'target' && ! grep -qP '^ROW\t' "$log"; then
        printf 'ROW\t%s\tnames a target but prints no summary row, see %s\t-\t-\ta row per target\tNO\n' \
            "$name" "bench-logs/$name.log" >>"$rows"
    fi
    if [[ $status -ne 0 ]] || grep -q 'ERROR OCCURRED' "$log"; then
        printf 'ROW\t%s\tfailed (exit %s), see %s\t-\t-\truns to its end\tNO\n' "$name" "$status" \
            "bench-logs/$name.log" >>"$rows"
    fi
}

echo "== whole-process figures on the store-shaped workload"
/usr/bin/python3 "$here/bench/whole_process.py" "$cli" 2>&1 | tee "$logs/whole_process.log"
collect whole_process "${PIPESTATUS[0]}" "$logs/whole_process.log"

echo "== hostile files"
bash "$here/bench/hostile_files.sh" "$build" 2>&1 | tee "$logs/hostile_files.log"
collect hostile_files "${PIPESTATUS[0]}" "$logs/hostile_files.log"

for bin in "$build"/bench/bench_*; do
    [[ -x $bin && -f $bin ]] || continue
    name=$(basename "$bin")
    echo "== $name"
    QT_QPA_PLATFORM=offscreen "$bin" 2>&1 | tee "$logs/$name.log"
    status=${PIPESTATUS[0]}
    case $name in
        bench_sheet_pdf)
            # Google Benchmark prints a time with its unit in the next column.
            awk '/^wholeProcess/ && !/ERROR OCCURRED/ {
                    wall = $3 == "ns" ? $2 / 1e9 : $3 == "us" ? $2 / 1e6 : $3 == "ms" ? $2 / 1e3 : $2
                    printf "ROW\t2,000-row sheet to PDF, whole process\twall %.3f s\t-\t-\twall < 2 s\t%s\n",
                        wall, (wall < 2) ? "yes" : "NO"
                 }' "$logs/$name.log" >>"$logs/$name.rows"
            cat "$logs/$name.rows" >>"$logs/$name.log"
            rm -f "$logs/$name.rows"
            ;;
    esac
    collect "$name" "$status" "$logs/$name.log"
done

for script in "$here"/bench/bench_*.py; do
    name=$(basename "$script" .py)
    # Helpers of the C++ benchmarks, run by them.
    [[ $name == bench_xls_reference || $name == bench_xlsx ]] && continue
    echo "== $name"
    /usr/bin/python3 "$script" "$cli" 2>&1 | tee "$logs/$name.log"
    collect "$name" "${PIPESTATUS[0]}" "$logs/$name.log"
done

echo
echo "== summary"
{
    printf 'figure\tours\treference\tratio\ttarget\tmet\n'
    cut -f2- "$rows"
} | column -t -s $'\t'
load=$(cut -d' ' -f1 /proc/loadavg)
echo "Load average while measuring: $load on $(nproc) processors (wall times are judged as on an idle machine)."
if grep -qP '\tNO$' "$rows"; then
    echo "Some targets are not met (NO above)."
    exit 1
fi
echo "Every target is met."
