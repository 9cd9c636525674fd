"""Steps 2, 3 and 4 of the 星锐 window as a user runs them: whole tandorel-cli processes on
a store of 20,000 items, every item code and nearly every name distinct.

    bench_xr_steps.py CLI [ROUNDS]

The exports are written by xlwt, the way 星锐's .xls files come: 20 pre-count sheets of
1,000 rows (codes appear once each), 40 stock-count sheets of 500 rows, and a 盘点差异
report of 20,000 rows of which about one in three has a difference. Each step runs in
its own process after `xr --resume` takes up the prepared folder; the median wall time
and CPU time (user + system) of ROUNDS runs (default 5) are printed per step, with the
target of one second; on a busy machine the CPU time is the steadier figure.
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

import xlwt

ITEMS = 20000
NOW = "2024-05-03 14:07:09"
STORE = "松林店"


def code(n):
    return str(6900000000000 + n * 7919 % 1000003 * 10 + n % 10)


def save(path, rows):
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Sheet1")
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None:
                ws.write(r, c, v)
    wb.save(path)


def prepare(store):
    pre = os.path.join(store, "系统导出", "预盘单")
    count = os.path.join(store, "系统导出", "库存盘点单")
    header = ["行号", "货号", "品名", "规格", "单位", "初盘数量", "复盘数量", "财务抽盘", "初复盘差异"]
    for f in range(20):
        rows = [header]
        for i in range(1000):
            n = f * 1000 + i
            rows.append([i + 1, code(n), "商品%05d号" % n, "%dml" % (100 + n % 900), "瓶",
                         n % 23, n % 19, 0, n % 5 - 2])
        save(os.path.join(pre, "预盘单%02d.xls" % f), rows)
    header = ["行", "类别", "货号", "品名", "条码", "规格", "单位", "盘点数量", "金额", "备注"]
    for f in range(40):
        rows = [header]
        for i in range(500):
            n = f * 500 + i
            rows.append([i + 1, "类别%d" % (n % 30), code(n), "商品%05d号" % n, None,
                         "%dml" % (100 + n % 900), "瓶", n % 31, None, "备注%d" % n])
        save(os.path.join(count, "库存盘点单%s%02d.xls" % (chr(65 + f % 26), f)), rows)
    rows = [["盘点差异 2024-05-03"], ["序号", "类别", "货号", "品名", "系统库存", "盘点数量", "差异数量"]]
    for n in range(ITEMS):
        diff = (n % 7) - 3 if n % 3 == 0 else 0
        rows.append([n + 1, "类别%d" % (n % 30), code(n), "商品%05d号" % n, 10, 10 + diff, diff])
    save(os.path.join(store, "系统导出", "盘点差异0928132454.xls"), rows)
    return rows


def with_row_heights_and_merge_below(path, rows):
    """The same report as 星锐 writes it with a height on every row and one merged cell
    (O:P) below the data: row deletion must not then fall back to row by row."""
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Sheet1")
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None:
                ws.write(r, c, v)
        ws.row(r).height_mismatch = True
        ws.row(r).height = 20 * 15
    ws.write_merge(len(rows) + 1, len(rows) + 1, 14, 15, "备注")
    wb.save(path)


def run(cli, drive, args):
    cmd = [cli, "xr", "--resume", *args, "--store", STORE, "--drive-d", drive, "--now", NOW,
           "--answer", "no"]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(cmd, capture_output=True)
    took = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if done.returncode != 0:
        sys.exit("%s failed:\n%s" % (" ".join(cmd), done.stdout.decode() + done.stderr.decode()))
    return took, cpu


def main():
    cli = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as drive:
        store = os.path.join(drive, "%s 2024-05-03 盘点" % STORE)
        for sub in ("系统导出/预盘单", "系统导出/库存盘点单", "处理结果/预盘单仓库总和"):
            os.makedirs(os.path.join(store, sub))
        report = prepare(store)

        def heights_and_merge():
            with_row_heights_and_merge_below(
                os.path.join(store, "系统导出", "盘点差异0928132454.xls"), report)

        cases = [("2", "2", None), ("3", "3", None), ("4", "4", None),
                 ("4 (row heights, merge below)", "4", heights_and_merge)]
        for step, button, before in cases:
            if before:
                before()
            runs = [run(cli, drive, [button]) for _ in range(rounds)]
            wall = [w for w, _ in runs]
            cpu = [c for _, c in runs]
            print("step %s: wall median %.3f s (min %.3f, max %.3f), CPU median %.3f s, "
                  "%d runs (target < 1 s)" % (step, statistics.median(wall), min(wall), max(wall),
                                            statistics.median(cpu), rounds))
            print("ROW\t星锐 step %s, whole process (%d items)\twall %.3f s (cpu %.3f s)"
                  "\t-\t-\twall < 1 s\t%s" % (step, ITEMS, statistics.median(wall), statistics.median(cpu),
                                          "yes" if statistics.median(wall) < 1.0 else "NO"))


if __name__ == "__main__":
    main()
