"""Whole-process timings of the product archive window's steps on a store's worth of
exports, run as a user runs them: one `tandorel-cli archive <button>` process per press.

    bench_archive.py CLI [--items N] [--runs R] [--steps 2,3,4,5,采购入库单处理]

The exports are written by xlwt, shaped like a real store's: every item code distinct
(13-digit barcodes and shop codes), nearly every name distinct, pre-count sheets of a few
hundred rows per shelf, wholesale sheets with their total line, and a stock movement
export of one line per item. Prints the median wall time of each step and its budget.
"""
import argparse
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import xlwt

STORE = '松林店'
NOW = '2024-05-03 14:07:09'
FOLDER = STORE + ' 2024-05-03 门店商品档案数据处理'
BUDGET = {'2': 1.0, '3': 1.0, '4': 1.0, '5': 1.0, '采购入库单处理': 1.0, '6': 2.0}


def item_code(rng, i):
    # Most items carry a barcode, a few a shop code; all distinct.
    return str(6900000000000 + i * 7919) if i % 10 else 'ZD%06d' % i


def item_name(rng, i):
    kinds = ['饮料', '零食', '日化', '乳品', '冷冻', '烟酒', '文具', '粮油']
    return '%s%s%dml' % (rng.choice(kinds), '商品' + str(i), rng.randint(100, 2000))


def write_sheet(path, header, rows):
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet1')
    for c, v in enumerate(header):
        ws.write(0, c, v)
    for r, row in enumerate(rows, start=1):
        for c, v in enumerate(row):
            if v is not None:
                ws.write(r, c, v)
    wb.save(path)


def make_exports(root, items, rng):
    pre = os.path.join(root, '系统导出', '预盘单')
    whole = os.path.join(root, '系统导出', '批发销售单')
    codes = [item_code(rng, i) for i in range(1, items + 1)]
    names = [item_name(rng, i) for i in range(1, items + 1)]
    pre_count = items * 4 // 5
    header = ['行号', '货号', '品名', '规格', '单位', '初盘数量', '复盘数量', '财务抽盘', '初复盘差异']
    per_shelf = 800
    for shelf, start in enumerate(range(0, pre_count, per_shelf), start=1):
        rows = [[n + 1, codes[i], names[i], '500ml', '瓶', rng.randint(0, 40), None, None, None]
                for n, i in enumerate(range(start, min(start + per_shelf, pre_count)))]
        write_sheet(os.path.join(pre, '预盘单（A%02d）.xls' % shelf), header, rows)
    per_sheet = 1000
    for sheet, start in enumerate(range(pre_count, items, per_sheet), start=1):
        rows = [[n + 1, codes[i], names[i], '个', rng.randint(1, 9), 1.5]
                for n, i in enumerate(range(start, min(start + per_sheet, items)))]
        rows.append([None, '合计', None, None, None, None])
        write_sheet(os.path.join(whole, '批发销售单（B%02d）.xls' % sheet),
                    ['行号', '货号', '品名', '单位', '数量', '金额'], rows)
    types = ['(PI)采购收货单', '(SO)销售出库单', '(TI)调拨入库单']
    movements = [['D%08d' % i, '总仓', codes[i], names[i], rng.randint(1, 9), 2.5,
                  rng.choice(types), '2024-05-0%d' % rng.randint(1, 3)] for i in range(items)]
    write_sheet(os.path.join(root, '系统导出', '库存查询-出入库明细.xls'),
                ['单据号', '仓库', '货号', '品名', '数量', '金额', '单据类型', '日期'], movements)
    make_product_exports(root, codes, names, rng)


def make_product_exports(root, codes, names, rng):
    # The four exports step 6 joins, each of the store's size.
    out = os.path.join(root, '系统导出')
    hq_header = ['序号', '货号', '自编码', '品名', '简称', '助记码', '类别', '类别编码', '品牌', '单位',
                 '规格', '产地', '进价', '售价', '会员价', '批发价', '状态', '供应商', '经营方式', '保质期']
    hq = [[i + 1, c, None, n, n[:4], None, rng.choice(['饮料', '零食', '日化']), '01',
           '品牌%d' % (i % 300), '瓶', '%dml' % rng.randint(100, 2000), '中国', 2.0, 3.5, 3.2, 3.0,
           '正常', '供应商%d' % (i % 120), '购销', 365] for i, (c, n) in enumerate(zip(codes, names))]
    write_sheet(os.path.join(out, '商品信息.xls'), hq_header, hq)
    store_header = ['序号', '类别', '品名', '规格', '单位', '货号', '售价', '进价', '批发价',
                    '主供应商名称', '经营方式', '英文名称', '备注']
    store = [[i + 1, '饮料', n, '500ml', '瓶', c, '%.1f' % rng.uniform(1, 50), '2', '3',
              '供应商%d' % (i % 120), '购销', None, None] for i, (c, n) in enumerate(zip(codes, names))]
    write_sheet(os.path.join(out, '门店商品信息.xls'), store_header, store)
    combo = []
    for i, c in enumerate(codes):
        row = [None] * 17
        row[0], row[6], row[16] = i + 1, str(6950000000000 + i), c
        combo.append(row)
    write_sheet(os.path.join(out, '组合商品查询.xls'), ['序号'] + [None] * 15 + ['货号'], combo)
    trans = [[i + 1, None, c, n, 'Item %d' % i] for i, (c, n) in enumerate(zip(codes, names))]
    write_sheet(os.path.join(out, '商品档案（翻译）.xls'), ['序号', '', '货号', '品名', '英文名称'], trans)


def press(cli, drive, desktop, button):
    cmd = [cli, 'archive', button, '--store', STORE, '--drive-d', drive, '--desktop', desktop,
           '--now', NOW]
    # Steps 6 to 8 ask whether to print.
    if button in ('6', '7', '8'):
        cmd += ['--answer', 'no']
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    took = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if done.returncode != 0:
        sys.exit('%s failed:\n%s' % (button, done.stdout.decode('utf-8', 'replace')))
    return took, cpu, done.stdout.decode('utf-8', 'replace')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('cli')
    ap.add_argument('--items', type=int, default=20000)
    ap.add_argument('--runs', type=int, default=5)
    ap.add_argument('--steps', default='2,3,4,5,采购入库单处理,6,7,8')
    ap.add_argument('--keep', help='work in this new folder and leave it for profiling')
    args = ap.parse_args()
    rng = random.Random(20240503)
    tmp = args.keep or tempfile.mkdtemp(prefix='bench-archive-')
    if args.keep:
        os.makedirs(tmp)
    try:
        drive, desktop = os.path.join(tmp, 'D'), os.path.join(tmp, 'Desktop')
        os.makedirs(drive)
        os.makedirs(desktop)
        press(args.cli, drive, desktop, '1')
        started = time.perf_counter()
        make_exports(os.path.join(drive, FOLDER), args.items, rng)
        # The shelf table step 6 reads is step 5's.
        if '6' in args.steps.split(',') and '5' not in args.steps.split(','):
            press(args.cli, drive, desktop, '5')
        print('exports of %d items written in %.1f s' % (args.items, time.perf_counter() - started))
        # On a shared machine the wall time includes waiting for a core; the CPU time
        # (user + system) is what the step itself costs.
        print('load average %.1f' % os.getloadavg()[0])
        print('%-16s %10s %10s %10s %8s' % ('step', 'wall s', 'cpu s', 'budget s', 'within'))
        for step in args.steps.split(','):
            walls, cpus = [], []
            for _ in range(args.runs):
                took, cpu, out = press(args.cli, drive, desktop, step)
                walls.append(took)
                cpus.append(cpu)
            wall, cpu = statistics.median(walls), statistics.median(cpus)
            budget = BUDGET.get(step)
            print('%-16s %10.3f %10.3f %10s %8s' % (step, wall, cpu, budget or '-',
                                                  '' if budget is None else str(wall < budget)))
            if budget is not None:
                print('ROW\tarchive step %s, whole process (%d items)\twall %.3f s (cpu %.3f s)'
                      '\t-\t-\twall < %.0f s\t%s' % (step, args.items, wall, cpu, budget,
                                               'yes' if wall < budget else 'NO'))
            lines = out.splitlines()
            print('  %s (%d lines printed)' % (lines[-3].strip(), len(lines)))
    finally:
        if not args.keep:
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == '__main__':
    main()
