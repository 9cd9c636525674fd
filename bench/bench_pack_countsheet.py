"""Whole-process benchmarks of packing the results and of the count-sheet conversion,
run through tandorel-cli as a script or a user would run them.

    bench_pack_countsheet.py CLI [pack|countsheet]...

pack:       E店通 step 7 on a results folder of about 50 MB: review sheets, summaries
            and shelf tables as BIFF8 workbooks of distinct item codes and names, some in
            sub-folders. Target: under 2 s.
countsheet: 星锐 count-sheet step 2 on 20 exports of 5,000 rows (every item code and
            nearly every name distinct). Target: under 1 s.
Prints one line per benchmark: name, wall seconds, CPU seconds, target, met or not.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

STORE = '松林店'


def ean13(body12):
    s = sum(int(d) * (3 if i % 2 else 1) for i, d in enumerate(body12))
    return body12 + str((10 - s % 10) % 10)


BRANDS = ['康师傅', '统一', '农夫山泉', '娃哈哈', '伊利', '蒙牛', '百事', '旺旺', '达利园', '盼盼',
          '好丽友', '乐事', '德芙', '雀巢', '青岛', '海天', '李锦记', '金龙鱼', '双汇', '洽洽']
GOODS = ['红烧牛肉面', '矿泉水', '绿茶', '酸奶', '薯片', '饼干', '巧克力', '咖啡', '啤酒', '酱油',
         '调和油', '面粉', '水饺', '火腿肠', '瓜子', '牛肉干', '洗发水', '牙膏', '纸巾', '电池',
         '八宝粥', '午餐肉', '橙汁']


def item(seed, r):
    code = ean13('69%010d' % ((seed * 1000003 + r) * 7919 % 10000000000))
    name = BRANDS[r % 20] + GOODS[r // 20 % 23] + '%dg' % (50 + (r * 7 + seed) % 9950)
    return code, name


def write_results_workbook(path, seed, rows):
    import xlwt
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet1')
    for c, h in enumerate(['序号', '货架号', '货号', '品名', '规格', '单位', '账面数量', '盘点数量',
                           '盈亏数量', '备注']):
        ws.write(0, c, h)
    for r in range(rows):
        code, name = item(seed, r)
        for c, v in enumerate([r + 1, 'A%02d-%02d' % (r % 40, r % 12), code, name,
                               '%dg*%d' % (50 + r % 900, 1 + r % 24), '个', (r * 13) % 400,
                               (r * 11) % 400, (r * 11) % 400 - (r * 13) % 400, '']):
            ws.write(r + 1, c, v)
    wb.save(path)


def write_count_export(path, seed, rows):
    import xlwt
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('明细')
    ws.write_merge(0, 0, 0, 8, '库存盘点单明细')
    for c, h in enumerate(['货号', '品名', '规格', '单位', '库存', '账面', '盘点数量', '差异', '备注']):
        ws.write(1, c, h)
    money = xlwt.easyxf(num_format_str='#,##0.00')
    for r in range(rows):
        code, name = item(seed, r)
        ws.write(r + 2, 0, code)
        ws.write(r + 2, 1, name)
        ws.write(r + 2, 2, '%dg' % (50 + r % 900))
        ws.write(r + 2, 3, '个')
        ws.write(r + 2, 4, r % 300)
        ws.write(r + 2, 5, r % 310)
        ws.write(r + 2, 6, (r * 17) % 2000 + 0.5, money)
        ws.write(r + 2, 7, r % 10 - 5)
    ws.write(rows + 2, 0, '合计')
    wb.save(path)


def run(cmd, env):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    out = proc.stdout.read().decode('utf-8', 'replace')
    proc.stdout.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit('%s failed (%d):\n%s' % (' '.join(cmd), code, out[-2000:]))
    return wall, usage.ru_utime + usage.ru_stime, out


def report(name, wall, cpu, target):
    print('%-40s wall %6.3f s  cpu %6.3f s  target < %.1f s  %s'
          % (name, wall, cpu, target, 'met' if wall < target else 'NOT met'))
    print('ROW\t%s\twall %.3f s (cpu %.3f s)\t-\t-\twall < %.0f s\t%s'
          % (name, wall, cpu, target, 'yes' if wall < target else 'NO'))


def bench_pack(cli, root):
    drive = os.path.join(root, 'D')
    os.makedirs(drive)
    env = dict(os.environ, TANDOREL_DRIVE_D=drive)
    common = ['--store', STORE, '--drive-d', drive, '--now', '2024-05-03 10:00:00']
    run([cli, 'edt', '1', '--answer', 'no'] + common, env)
    results = os.path.join(drive, STORE + ' 2024-05-03 盘点', '处理结果')
    names = ['1、店铺初盘-复查打印表.xls', '3、店铺复盘后与初盘有差异-异常打印表.xls',
             '4、盘点结束店铺自查提供打印表.xls', '预盘单仓库总和/预盘单仓库总和.xls',
             '存货盘点单总和/存货盘点单总和.xls']
    for seed, name in enumerate(names):
        write_results_workbook(os.path.join(results, name), seed, 55000)
    size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(results) for f in fs)
    out_folder = os.path.join(root, 'out')
    best = None
    for _ in range(3):
        shutil.rmtree(out_folder, ignore_errors=True)
        wall, cpu, _ = run([cli, 'edt', '1', '7', '--answer', 'yes', '--answer', out_folder,
                            '--answer', 'no'] + common, env)
        best = (wall, cpu) if best is None or wall < best[0] else best
    report('pack %.1f MB results (edt 1 7)' % (size / 1e6), best[0], best[1], 2.0)


def bench_countsheet(cli, root):
    drive = os.path.join(root, 'D')
    os.makedirs(drive, exist_ok=True)
    env = dict(os.environ, TANDOREL_DRIVE_D=drive)
    common = ['--store', STORE, '--drive-d', drive, '--now', '2024-05-03 10:00:00']
    run([cli, 'countsheet', '1', '--answer', 'no'] + common, env)
    source = os.path.join(drive, STORE + '2024-05-03星锐库存盘点单处理上传E店通', '系统导出',
                          '星锐库存盘点单')
    for n in range(20):
        write_count_export(os.path.join(source, '库存盘点单明细%03d.xls' % n), 100 + n, 5000)
    best = None
    for _ in range(3):
        wall, cpu, out = run([cli, 'countsheet', '--resume', '2', '--answer', 'no'] + common, env)
        if '成功处理 20 个文件' not in out:
            sys.exit('countsheet did not convert all 20 exports:\n' + out[-2000:])
        best = (wall, cpu) if best is None or wall < best[0] else best
    report('countsheet 20 x 5,000 rows (--resume 2)', best[0], best[1], 1.0)


def main():
    cli = os.path.abspath(sys.argv[1])
    which = sys.argv[2:] or ['pack', 'countsheet']
    root = tempfile.mkdtemp(prefix='tandorel-bench-')
    try:
        if 'pack' in which:
            bench_pack(cli, os.path.join(root, 'pack'))
        if 'countsheet' in which:
            bench_countsheet(cli, os.path.join(root, 'countsheet'))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == '__main__':
    main()
