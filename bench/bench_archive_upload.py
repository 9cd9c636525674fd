"""Whole-process timings of the archive window's upload steps (9 to 14) on a store of
20,000 on-sale items, one `tandorel-cli archive <step>` process per press, as a user
runs them.

    bench_archive_upload.py CLI [--items N] [--runs R]

The complete product table is written by openpyxl in step 6's layout (title, header,
18 columns); the E店通 exports (suppliers, combinations, store prices, real-time stock,
products) by xlwt. Every item code is distinct and nearly every name too; 600 suppliers
over four business modes; one pack for every tenth item. Prints the median wall time of
each step (and its processor time, which a busy machine
does not inflate) against its budget of 1 s.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import openpyxl
import xlwt

STORE = '松林店'
NOW = '2024-05-03 14:07:09'
FOLDER = STORE + ' 2024-05-03 门店商品档案数据处理'
MODES = ['购销', '代销', '联营', '其他']


def code(i):
    return str(6900000000000 + i * 7919)


def supplier(i):
    return '供应商%03d号贸易有限公司' % (i % 600)


def write_xls(path, header, rows, sheet='Sheet1', title_rows=0):
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet(sheet)
    for t in range(title_rows):
        ws.write(t, 0, '标题')
    for c, v in enumerate(header):
        ws.write(title_rows, c, v)
    for r, row in enumerate(rows, start=title_rows + 1):
        for c, v in enumerate(row):
            if v is not None:
                ws.write(r, c, v)
    wb.save(path)


def make_inputs(root, items, rng):
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet('商品档案')
    ws.append([STORE + ' 2024-05-03 所有在售商品档案信息表格打印'])
    ws.append(['序号', '货架号', '货号', '品名', '类别', '规格', '单位', '品牌', '产地', '大条码',
               '售价', '进价', '批发价', '主供应商名称', '经营方式', '英文名称', '保质期', '备注'])
    for i in range(items):
        price = rng.randint(100, 9999) / 100
        ws.append([i + 1, 'A%03d' % (i % 300), code(i), '商品%d号%dml' % (i, rng.randint(100, 999)),
                   '食品', '500ml', '瓶', '品牌%d' % (i % 97), '中国', None, str(price),
                   str(round(price * 0.8, 2)), str(price), supplier(i), MODES[i % 4],
                   'Item %d' % i, 365, None])
    wb.save(os.path.join(root, '处理结果', STORE + '所有在售商品档案资料.xlsx'))

    exp = os.path.join(root, '系统导出')
    write_xls(os.path.join(exp, '供应商.xls'),
              ['编码', '名称', '联系人', '联系电话', '联系地址', '说明', '约定价格', '经营方式'],
              [['S%04d' % s, supplier(s), '联系人%d' % s, '1380000%04d' % s, '地址%d' % s, None,
                None, MODES[s % 4]] for s in range(600)])
    combos = []
    for i in range(0, items, 10):
        row = [None] * 19
        row[6], row[16], row[18] = str(6800000000000 + i), code(i), '%d.00' % (6 + i % 18)
        combos.append(row)
    write_xls(os.path.join(exp, '组合商品查询.xls'), ['h'] * 19, combos)
    write_xls(os.path.join(exp, '商品（商品门店价格）.xls'),
              ['门店编码', '货号', '进货价', '零售价', '会员价', '最低售价', '批发价'],
              [['0002', code(i), 1.5, 2.5, 2.4, 2.0, 2.2] for i in range(0, items, 2)],
              title_rows=1)
    write_xls(os.path.join(exp, '库存查询-实时库存.xls'), ['h'] * 8,
              [[None, None, code(i), None, None, None, None, rng.randint(-5, 300)]
               for i in range(items) if i % 7])
    write_xls(os.path.join(exp, '商品.xls'), ['h'] * 23,
              [[code(i)] + [None] * 10 + [3.3] + [None] * 2 +
               ['正常', '计件', '外地', '0' if i % 9 == 0 else '12', '0.1', '2.0', '普通', '是', '是']
               for i in range(items)], title_rows=1)


def press(cli, drive, desktop, button):
    cmd = [cli, 'archive', button, '--store', STORE, '--drive-d', drive, '--desktop', desktop,
           '--now', NOW, '--answer', 'no']
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = proc.stdout.read().decode('utf-8', 'replace')
    _, status, usage = os.wait4(proc.pid, 0)
    took = time.perf_counter() - start
    proc.stdout.close()
    if os.waitstatus_to_exitcode(status) != 0 or '错误：' in out:
        sys.exit('%s failed:\n%s' % (button, out[-3000:]))
    return took, usage.ru_utime + usage.ru_stime


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('cli')
    ap.add_argument('--items', type=int, default=20000)
    ap.add_argument('--runs', type=int, default=3)
    args = ap.parse_args()
    rng = random.Random(20240503)
    tmp = tempfile.mkdtemp(prefix='bench-archive-upload-')
    try:
        drive, desktop = os.path.join(tmp, 'D'), os.path.join(tmp, 'Desktop')
        os.makedirs(drive)
        os.makedirs(desktop)
        press(args.cli, drive, desktop, '1')
        make_inputs(os.path.join(drive, FOLDER), args.items, rng)
        print('%-6s %12s %12s %10s %8s' % ('step', 'median wall', 'median cpu', 'budget s',
                                           'within'))
        for step in ['9', '10', '11', '12', '13', '14']:
            runs = [press(args.cli, drive, desktop, step) for _ in range(args.runs)]
            wall = statistics.median(r[0] for r in runs)
            cpu = statistics.median(r[1] for r in runs)
            print('%-6s %12.3f %12.3f %10.1f %8s' % (step, wall, cpu, 1.0, wall < 1.0))
            print('ROW\tarchive step %s, whole process (%d items)\twall %.3f s (cpu %.3f s)'
                  '\t-\t-\twall < 1 s\t%s' % (step, args.items, wall, cpu,
                                          'yes' if wall < 1.0 else 'NO'))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == '__main__':
    main()
