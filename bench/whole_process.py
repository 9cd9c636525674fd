"""Whole-process figures on a store-shaped workload, as a user meets them: each figure is
one or more runs of `tandorel-cli`, against the reference program run the same way.

    whole_process.py CLI [--rows N] [--runs R]

Workload (bench/store_workload.py): one sheet of 60,000 item rows x 9 columns under a
header, every item code a distinct 13-digit text, nearly every name distinct; .xls written
by xlwt, .xlsx by openpyxl. E店通 step 3 gets the same number of items spread over 60
stock-count exports (xlwt), every code distinct.

Processor time (user + system of the child) is the figure compared: the machine is shared
and wall time would charge us for other people's work. Wall time is printed beside it.
Each result is one line "ROW<TAB>figure<TAB>ours<TAB>reference<TAB>ratio<TAB>target<TAB>met".
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import store_workload  # noqa: E402

PY = '/usr/bin/python3'
NOW = '2024-05-03 14:07:09'
STORE = '松林店'


def run(cmd, env=None):
    """(wall s, cpu s, max RSS KB) of one child process; fails loudly on a bad exit."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if p.returncode != 0:
        sys.exit('%s failed (%d): %s' % (cmd, p.returncode, p.stderr.decode(errors='replace')))
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    # ru_maxrss of RUSAGE_CHILDREN is the largest child so far; measure peaks with
    # /usr/bin/time instead (below), per process.
    return wall, cpu


def best(cmd, runs):
    results = [run(cmd) for _ in range(runs)]
    return min(r[0] for r in results), min(r[1] for r in results)


def peak_kb(cmd):
    p = subprocess.run(['/usr/bin/time', '-f', '%M'] + cmd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    return int(p.stderr.decode().strip().splitlines()[-1])


def row(figure, ours, reference, ratio, target, met):
    print('ROW\t%s\t%s\t%s\t%s\t%s\t%s' % (figure, ours, reference, ratio, target,
                                          'yes' if met else 'NO'), flush=True)


XLRD = 'import sys, xlrd; xlrd.open_workbook(sys.argv[1])'
OPENPYXL = '''import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
n = sum(1 for ws in wb.worksheets for r in ws.iter_rows(values_only=True) for v in r
        if v is not None)
'''


def readers(cli, work, rows, runs):
    xls = os.path.join(work, 'store.xls')
    xlsx = os.path.join(work, 'store.xlsx')
    store_workload.write_xls(xls, rows)
    store_workload.write_xlsx(xlsx, rows)
    size = os.path.getsize(xls)
    shape = '%d rows x 9, codes distinct' % rows

    ours = best([cli, 'sheet', 'stat', xls], runs)
    ref = best([PY, '-c', XLRD, xls], runs)
    print('.xls %s, %.1f MB: ours cpu %.3f s wall %.3f s; xlrd cpu %.3f s wall %.3f s'
          % (shape, size / 1e6, ours[1], ours[0], ref[1], ref[0]))
    row('.xls read, whole process (%s)' % shape, '%.3f s' % ours[1], 'xlrd %.3f s' % ref[1],
        '%.2fx' % (ref[1] / ours[1]), '>= 20x (cpu)', ref[1] / ours[1] >= 20)
    peak = min(peak_kb([cli, 'sheet', 'stat', xls]) for _ in range(3)) * 1024
    row('.xls read, peak memory (file %.1f MB)' % (size / 1e6), '%.1f MB' % (peak / 1e6),
        'file %.1f MB' % (size / 1e6), '%.2fx' % (peak / size), '<= 2.5x', peak / size <= 2.5)

    ours = best([cli, 'sheet', 'stat', xlsx], runs)
    ref = best([PY, '-c', OPENPYXL, xlsx], runs)
    print('.xlsx %s, %.1f MB: ours cpu %.3f s wall %.3f s; openpyxl cpu %.3f s wall %.3f s'
          % (shape, os.path.getsize(xlsx) / 1e6, ours[1], ours[0], ref[1], ref[0]))
    row('.xlsx read, whole process (%s)' % shape, '%.3f s' % ours[1],
        'openpyxl read-only %.3f s' % ref[1], '%.2fx' % (ref[1] / ours[1]), '>= 15x (cpu)',
        ref[1] / ours[1] >= 15)


def startup(cli, runs):
    # The usage text: the process starts, parses nothing heavy, prints and exits.
    results = []
    for _ in range(max(20, runs)):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run([cli], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        results.append((wall, (after.ru_utime - before.ru_utime) +
                        (after.ru_stime - before.ru_stime)))
    wall = min(r[0] for r in results)
    cpu = sorted(r[1] for r in results)[len(results) // 2]
    # Best wall time: the start-up a user waits for on an idle machine.
    row('process start (tandorel-cli, no command)', 'wall %.1f ms (cpu %.1f ms)' %
        (wall * 1e3, cpu * 1e3), '-', '-', 'wall < 5 ms', wall < 0.005)


COUNT_HEADER = ['序号', '位置', '货号', '品名', '规格', '单位', '系统库存', '初盘数量', '零售价', '备注']


def shelf_table(cli, work, items, runs):
    import xlwt
    drive = os.path.join(work, 'D')
    desktop = os.path.join(work, 'Desktop')
    os.makedirs(drive)
    os.makedirs(desktop)
    base = [cli, 'edt', '--store', STORE, '--drive-d', drive, '--desktop', desktop,
            '--now', NOW]
    run(base[:2] + ['1'] + base[2:] + ['--answer', 'no'])
    folder = os.path.join(drive, STORE + ' 2024-05-03 盘点', '系统导出', '存货盘点单')
    files = 60
    per = items // files
    for f in range(files):
        wb = xlwt.Workbook(encoding='utf-8')
        ws = wb.add_sheet('Sheet1')
        for c, h in enumerate(COUNT_HEADER):
            ws.write(0, c, h)
        for i in range(per):
            r = f * per + i
            vals = store_workload.row_values(r)
            line = [i + 1, 'A%d' % f, vals[0], vals[1], vals[2], vals[3], vals[5],
                    (r * 7) % 50, vals[6], '']
            for c, v in enumerate(line):
                ws.write(i + 1, c, v)
        wb.save(os.path.join(folder, '存货盘点单（A%d货架）.xls' % f))
    # A user's session: step 1 finds the folder and keeps it ("yes"), then step 3 runs.
    cmd = base[:2] + ['1', '3'] + base[2:] + ['--answer', 'yes']
    out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout.decode()
    result = os.path.join(drive, STORE + ' 2024-05-03 盘点', '处理结果', '电子货架表.xlsx')
    if 'status #FF0000' in out or not os.path.exists(result):
        sys.exit('step 3 did not succeed:\n' + out[-2000:])
    wall, cpu = best(cmd, runs)
    # Like every step row: judged by the wall time a user waits on an idle machine, with the
    # processor time beside it for a machine shared with other work.
    row('E店通 step 3, whole process (%d items in %d exports)' % (per * files, files),
        'wall %.3f s (cpu %.3f s)' % (wall, cpu), '-', '-', 'wall <= 1.5 s', wall <= 1.5)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('cli')
    ap.add_argument('--rows', type=int, default=60000)
    ap.add_argument('--runs', type=int, default=5)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix='tandorel-whole-')
    try:
        startup(args.cli, args.runs)
        readers(args.cli, work, args.rows, args.runs)
        shelf_table(args.cli, work, args.rows, max(1, args.runs // 2))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
