#!/usr/bin/python3
"""A store's exports for E店通 steps 2 and 3, and the time the command-line tool takes for
them: the Windows build under Wine beside the Linux build on the same store.

    store_steps.py --items N [--runs R] [--keep DIR] -- CLI...

CLI is the command that starts tandorel-cli (e.g. build/release/tandorel-cli, or
scripts/windows/wine_run.sh --from-host build/windows/tandorel-cli.exe). Step 1 makes
the store's folder; N items are then written by xlwt as 10 pre-count exports (step 2)
and 20 stock-count exports (step 3). Prints one line per step: the best wall time of R
runs. Fails when a step does not produce its file.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'bench'))
import store_workload  # noqa: E402

STORE = '松林店'
NOW = '2024-05-03 14:07:09'
PRE_HEADER = ['行号', '货号', '品名', '规格', '单位', '初盘数量', '复盘数量', '财务抽盘', '初复盘差异']
COUNT_HEADER = ['序号', '位置', '货号', '品名', '规格', '单位', '系统库存', '初盘数量', '零售价', '备注']


def write_sheet(path, header, rows):
    import xlwt
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet1')
    for c, h in enumerate(header):
        ws.write(0, c, h)
    for r, line in enumerate(rows):
        for c, v in enumerate(line):
            ws.write(r + 1, c, v)
    wb.save(path)


def make_store(cli, work, items):
    drive = os.path.join(work, 'D')
    desktop = os.path.join(work, 'Desktop')
    os.makedirs(drive, exist_ok=True)
    os.makedirs(desktop, exist_ok=True)
    base = ['edt', '--store', STORE, '--drive-d', drive, '--desktop', desktop, '--now', NOW]
    first = subprocess.run(cli + base[:1] + ['1'] + base[1:] + ['--answer', 'no'],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    folder = os.path.join(drive, STORE + ' 2024-05-03 盘点')
    if not os.path.isdir(folder):
        sys.exit('step 1 made no store folder:\n' + first.stdout.decode(errors='replace'))
    pre_files, count_files = 10, 20
    for f in range(pre_files):
        rows = []
        for i in range(items // pre_files):
            v = store_workload.row_values(f * (items // pre_files) + i)
            rows.append([i + 1, v[0], v[1], v[2], v[3], (i * 3) % 40, (i * 5) % 40, '', ''])
        write_sheet(os.path.join(folder, '系统导出', '预盘单', '预盘单%d.xls' % (f + 1)),
                    PRE_HEADER, rows)
    for f in range(count_files):
        rows = []
        for i in range(items // count_files):
            r = f * (items // count_files) + i
            v = store_workload.row_values(r)
            rows.append([i + 1, 'A%d' % f, v[0], v[1], v[2], v[3], v[5], (r * 7) % 50, v[6], ''])
        write_sheet(os.path.join(folder, '系统导出', '存货盘点单', '存货盘点单（A%d货架）.xls' % f),
                    COUNT_HEADER, rows)
    return base, folder


def timed(cmd):
    start = time.perf_counter()
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return time.perf_counter() - start, p.returncode, p.stdout.decode(errors='replace')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--items', type=int, default=20000)
    ap.add_argument('--runs', type=int, default=3)
    ap.add_argument('--keep', help='make the store here and keep it')
    ap.add_argument('cli', nargs='+')
    args = ap.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix='tandorel-store-')
    try:
        base, folder = make_store(args.cli, work, args.items)
        results = {
            '2': os.path.join(folder, '处理结果', '预盘单仓库总和', '预盘单仓库总和.xls'),
            '3': os.path.join(folder, '处理结果', '电子货架表.xlsx'),
        }
        for step, result in results.items():
            best = None
            for _ in range(args.runs):
                # Step 1 takes up the existing folder ("yes"), then the step runs.
                wall, rc, out = timed(args.cli + base[:1] + ['1', step] + base[1:] +
                                      ['--answer', 'yes'])
                if rc != 0 or not os.path.exists(result):
                    sys.exit('step %s failed (exit %d):\n%s' % (step, rc, out[-3000:]))
                best = wall if best is None else min(best, wall)
            print('E店通 step %s, %d items: best wall %.2f s of %d runs' %
                  (step, args.items, best, args.runs))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
