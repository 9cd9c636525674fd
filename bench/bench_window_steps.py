"""Every step of every tool window pressed in the real window against the same step run by
tandorel-cli, on two copies of one store folder of 20,000 items (every item code distinct).

    bench_window_steps.py CLI [--items N] [--windows edt,xr,countsheet,archive]

The window is driven by `window_press` (built beside the benchmarks): the real widgets and
the real worker thread under Xvfb (xcb), timed from the click until the window shows all the
step did. tandorel-cli runs one process per step (`--resume STEP`). Target per step: the
window within 1.5 x the runner's time + 1 s. The exports are written by xlwt in the shapes
the other benchmarks use (bench_xr_steps.py, bench_archive.py, bench_pack_countsheet.py).
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time


HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench_archive  # noqa: E402
import bench_archive_upload  # noqa: E402
import bench_pack_countsheet  # noqa: E402
import bench_xr_steps  # noqa: E402

STORE = '松林店'
NOW = '2024-05-03 14:07:09'


save = bench_xr_steps.save


def code(n):
    return bench_xr_steps.code(n)


def prepare_edt(store, items):
    pre = os.path.join(store, '系统导出', '预盘单')
    count = os.path.join(store, '系统导出', '存货盘点单')
    os.makedirs(pre, exist_ok=True)
    os.makedirs(count, exist_ok=True)
    header = ['行号', '货号', '品名', '规格', '单位', '初盘数量', '复盘数量', '财务抽盘', '初复盘差异']
    per = 1000
    for f in range(items // per):
        save(os.path.join(pre, '预盘单%02d.xls' % f),
             [header] + [[i + 1, code(f * per + i), '商品%05d号' % (f * per + i), '500ml', '瓶',
                          (f * per + i) % 23, None, None, None] for i in range(per)])
    header = ['序号', '位置', '货号', '品名', '规格', '单位', '系统库存', '初盘数量', '零售价', '备注']
    per = 500
    for f in range(items // per):
        save(os.path.join(count, '存货盘点单%s%02d.xls' % (chr(65 + f % 26), f)),
             [header] + [[i + 1, 'A%02d' % f, code(f * per + i), '商品%05d号' % (f * per + i),
                          '500ml', '瓶', 10, (f * per + i) % 31, 2.5, None] for i in range(per)])
    order = list(range(items))
    random.Random(items).shuffle(order)

    def diff(i):
        return 0 if i % 5 == 0 else (i % 7) - 3

    rows = [['序号', '货架', '类别', '部门', '货号', '品名', '单位', '系统库存', '盘点数量', '盈亏数量',
             '盈亏金额', '备注']]
    for r, i in enumerate(order):
        rows.append([r + 1, None, '饮料' if i % 3 else '日用', '门店', code(i), '商品%05d号' % i, '瓶',
                     i % 40, i % 40 + diff(i), diff(i), diff(i) * 2.5, None])
    rows.append(['合计', None, None, None, None, None, None, None, items])
    save(os.path.join(store, '系统导出', '盘点报表-盘点差异.xls'), rows)
    rows = [['序号', '类别', '货号', '品名', '单位', '系统库存', '初盘数量', '复盘数量', '复盘差异']]
    for r, i in enumerate(order):
        rows.append([r + 1, '饮料' if i % 3 else '日用', code(i), '商品%05d号' % i, '瓶', i % 40,
                     i % 40 + diff(i), i % 40 + diff(i), diff(i)])
    save(os.path.join(store, '系统导出', '盘点报表-复盘差异.xls'), rows)
    for name, previous in (('差异处理单.xls', False), ('上次差异处理单.xls', True)):
        rows = [['行号', '类别名称', '货号', '品名', '系统库存', '盘点数量', '盈亏数量', '盈亏金额', '差异原因']]
        for r in range(items):
            i = order[items - 1 - r if previous else r]
            d = diff(i + 1) if previous else diff(i)
            rows.append([r + 1, '饮料' if i % 3 else '日用', code(i), '商品%05d号' % i, i % 40,
                         i % 40 + d, d, d * 2.5, None])
        save(os.path.join(store, '系统导出', name), rows)


def prepare_xr(store, items):
    for sub in ('系统导出/预盘单', '系统导出/库存盘点单'):
        os.makedirs(os.path.join(store, sub), exist_ok=True)
    bench_xr_steps.prepare(store)


def prepare_countsheet(store, items):
    source = os.path.join(store, '系统导出', '星锐库存盘点单')
    os.makedirs(source, exist_ok=True)
    per = 1000
    for n in range(items // per):
        bench_pack_countsheet.write_count_export(
            os.path.join(source, '库存盘点单明细%03d.xls' % n), 100 + n, per)


def prepare_archive(store, items):
    bench_archive.make_exports(store, items, random.Random(20240503))


def prepare_archive_upload(store, items):
    bench_archive_upload.make_inputs(store, items, random.Random(20240503))


# Each pass: the window, its store folder, the exports, and the steps after step 1 with
# the answers each takes ({drive} stands for the copy's drive D).
PASSES = {
    'edt': ('edt', '%s 2024-05-03 盘点', prepare_edt,
            [('2', []), ('3', []), ('4', ['no']), ('5', ['no']), ('6', ['no']),
             ('7', ['{drive}/盘点数据打包/', 'no'])]),
    'xr': ('xr', '%s 2024-05-03 盘点', prepare_xr,
           [('2', []), ('3', []), ('4', ['no']), ('5', ['{drive}/盘点数据打包/', 'no'])]),
    'countsheet': ('countsheet', '%s2024-05-03星锐库存盘点单处理上传E店通', prepare_countsheet,
                   [('2', ['no'])]),
    'archive': ('archive', '%s 2024-05-03 门店商品档案数据处理', prepare_archive,
                [('2', []), ('3', []), ('4', []), ('5', []), ('采购入库单处理', []),
                 ('6', ['no']), ('7', ['no']), ('8', ['no'])]),
    # Steps 9 to 14 read the complete product table and the upload exports.
    'archive-upload': ('archive', '%s 2024-05-03 门店商品档案数据处理', prepare_archive_upload,
                       [('9', ['no']), ('10', []), ('11', []), ('12', []), ('13', []),
                        ('14', [])]),
}
# Step 1's questions: the desktop shortcut (the archive window asks none).
STEP1_ANSWERS = {'edt': ['no'], 'xr': ['no'], 'countsheet': ['no'], 'archive': []}


def timed(cmd, env=None):
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    return time.perf_counter() - start, done


def window_command(press, window, drive, answers, steps, resume):
    cmd = [press, window, '--drive-d', drive, '--store', STORE, '--now', NOW]
    if resume:
        cmd.append('--resume')
    for a in answers:
        cmd += ['--answer', a]
    cmd += steps
    env = dict(os.environ)
    if shutil.which('xvfb-run') and not os.environ.get('TANDOREL_BENCH_OFFSCREEN'):
        env['QT_QPA_PLATFORM'] = 'xcb'
        cmd = ['xvfb-run', '-a', '-s', '-screen 0 1280x1024x24'] + cmd
    else:
        env['QT_QPA_PLATFORM'] = 'offscreen'
    return cmd, env


def with_drive(answers, drive):
    return [a.replace('{drive}', drive) for a in answers]


def press_in_window(press, window, drive, steps_answers, resume):
    answers = with_drive([a for _, ans in steps_answers for a in ans], drive)
    cmd, env = window_command(press, window, drive, answers, [s for s, _ in steps_answers],
                              resume)
    _, done = timed(cmd, env)
    out = done.stdout.decode('utf-8', 'replace')
    if done.returncode != 0:
        sys.exit('window_press failed:\n' + out[-3000:])
    times = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[0] == 'step':
            times[parts[1]] = (float(parts[2]), int(parts[3]))
        elif line.startswith('unanswered'):
            print('  window: ' + line)
    return times


def run_cli(cli, window, drive, step, answers, resume):
    cmd = [cli, window, '--store', STORE, '--drive-d', drive, '--now', NOW]
    if resume:
        cmd.append('--resume')
    cmd.append(step)
    for a in with_drive(answers, drive):
        cmd += ['--answer', a]
    took, done = timed(cmd)
    # Exit codes 1 and 5 are a step's own error box or refusal: still a step that ran.
    if done.returncode not in (0, 1, 5):
        sys.exit('%s failed (%d):\n%s' % (' '.join(cmd), done.returncode,
                                          done.stdout.decode('utf-8', 'replace')[-3000:]))
    return took


def report(window, step, items, ours, cli, lines):
    target = 1.5 * cli + 1.0
    print('%-10s step %-14s window %8.3f s  cli %8.3f s  target <= %7.3f s  %6d lines  %s'
          % (window, step, ours, cli, target, lines, 'met' if ours <= target else 'NOT met'))
    print('ROW\twindow %s step %s vs tandorel-cli (%d items)\twindow %.3f s\tcli %.3f s\t%.2fx'
          '\t<= 1.5x cli + 1 s\t%s' % (window, step, items, ours, cli, ours / max(cli, 1e-3),
                                      'yes' if ours <= target else 'NO'))


def bench_pass(cli, press, name, items, root):
    window, folder_pattern, prepare, steps = PASSES[name]
    base, by_cli, by_window = (os.path.join(root, name, d) for d in ('base', 'cli', 'window'))
    for d in (base, by_cli, by_window):
        os.makedirs(d)
    # Step 1 on empty drives, each its own way; then the same exports into both folders.
    first = [('1', STEP1_ANSWERS[window])]
    cli_step1 = run_cli(cli, window, by_cli, '1', first[0][1], False)
    win_step1 = press_in_window(press, window, by_window, first, False)['1']
    if name == window:
        report(window, '1', items, win_step1[0], cli_step1, win_step1[1])
    folder = folder_pattern % STORE
    run_cli(cli, window, base, '1', first[0][1], False)
    started = time.perf_counter()
    prepare(os.path.join(base, folder), items)
    print('  exports for %s written in %.1f s' % (name, time.perf_counter() - started))
    for d in (by_cli, by_window):
        shutil.copytree(os.path.join(base, folder), os.path.join(d, folder), dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns('*运行日志*'))
    cli_times = {step: run_cli(cli, window, by_cli, step, answers, True) for step, answers in steps}
    window_times = press_in_window(press, window, by_window, steps, True)
    for step, _ in steps:
        if step not in window_times:
            print('ROW\twindow %s step %s\tnot measured\t-\t-\t<= 1.5x cli + 1 s\tNO'
                  % (window, step))
            continue
        ours, lines = window_times[step]
        report(window, step, items, ours, cli_times[step], lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('cli')
    ap.add_argument('--items', type=int, default=20000)
    ap.add_argument('--passes', default=','.join(PASSES))
    args = ap.parse_args()
    cli = os.path.abspath(args.cli)
    press = os.path.join(os.path.dirname(cli), 'bench', 'window_press')
    if not os.path.exists(press):
        sys.exit('window_press is not built (%s)' % press)
    root = tempfile.mkdtemp(prefix='tandorel-bench-window-')
    try:
        for name in args.passes.split(','):
            bench_pass(cli, press, name, args.items, root)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == '__main__':
    main()
