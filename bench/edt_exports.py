"""The exports of an E店通 store for the step benchmarks, written as the back office writes
them (xlwt, BIFF8) with the items of bench/store_workload.py: every item code a distinct
13-digit text, nearly every name distinct.

    edt_exports.py steps FOLDER     20 pre-count sheets of 3,000 rows and 50 stock-count
                                    sheets of 1,000 rows, each item in one sheet of each
    edt_exports.py review FOLDER N  the reports of steps 4 to 6 for N items, in another
                                    order than the shelf table, with the shelf table
                                    (openpyxl) and warehouse summary steps 2 and 3 leave

FOLDER is the store folder; the sub-folders are made as needed.
"""
import os
import random
import sys

import store_workload

PRE_HEADER = ['行号', '货号', '品名', '规格', '单位', '初盘数量', '复盘数量', '财务抽盘', '初复盘差异']
COUNT_HEADER = ['序号', '位置', '货号', '品名', '规格', '单位', '系统库存', '初盘数量', '零售价', '备注']


def xls(path, header, rows):
    import xlwt
    os.makedirs(os.path.dirname(path), exist_ok=True)
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet1')
    for c, h in enumerate(header):
        ws.write(0, c, h)
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None:
                ws.write(r + 1, c, v)
    wb.save(path)


def item(i):
    code, name, spec, unit = store_workload.row_values(i)[:4]
    return code, name, spec, unit


def steps(folder):
    for f in range(20):
        rows = []
        for r in range(3000):
            code, name, spec, unit = item(f * 3000 + r)
            rows.append([r + 1, code, name, spec, unit, r % 17, r % 13, 0, r % 3])
        xls(os.path.join(folder, '系统导出', '预盘单', '预盘单%d.xls' % f), PRE_HEADER, rows)
    for f in range(50):
        rows = []
        for r in range(1000):
            code, name, spec, unit = item(f * 1000 + r)
            rows.append([r + 1, 'A%d' % f, code, name, spec, unit, r % 40, r % 37, (r % 500) / 10])
        xls(os.path.join(folder, '系统导出', '存货盘点单', '存货盘点单（A%d货架）.xls' % f),
            COUNT_HEADER, rows)


def review(folder, items):
    import openpyxl
    order = list(range(items))
    random.Random(items).shuffle(order)

    def difference(i):
        return 0 if i % 5 == 0 else (i % 7) - 3

    os.makedirs(os.path.join(folder, '处理结果', '存货盘点单总和'), exist_ok=True)
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(['松林店 电子货架表'])
    ws.append(['序号', '位置', '货号', '品名', '规格', '单位'])
    for i in range(items):
        code, name, spec, unit = item(i)
        ws.append([i + 1, 'A%d' % (i // 60), code, name, spec, unit])
    wb.save(os.path.join(folder, '处理结果', '电子货架表.xlsx'))

    xls(os.path.join(folder, '处理结果', '预盘单仓库总和', '预盘单仓库总和.xls'),
        ['行号', '货号', '品名', '规格', '单位', '初盘数量'],
        [[i + 1] + list(item(i)) + [i % 23] for i in range(items)])

    rows = []
    for r, i in enumerate(order):
        code, name, spec, unit = item(i)
        d = difference(i)
        rows.append([r + 1, None, '饮料' if i % 3 else '日用', '门店', code, name, unit,
                     i % 40, i % 40 + d, d, d * 2.5 + (i % 11) / 10])
    rows.append(['合计', None, None, None, None, None, None, None, items])
    rows.append(['打印人', None, None, None, None, None, None, None, '店长'])
    xls(os.path.join(folder, '系统导出', '盘点报表-盘点差异.xls'),
        ['序号', '货架', '类别', '部门', '货号', '品名', '单位', '系统库存', '盘点数量', '盈亏数量',
         '盈亏金额', '备注'], rows)

    rows = []
    for r, i in enumerate(order):
        code, name, spec, unit = item(i)
        d = difference(i)
        rows.append([r + 1, '饮料' if i % 3 else '日用', code, name, unit, i % 40, i % 40 + d,
                     i % 40 + d, d])
    xls(os.path.join(folder, '系统导出', '盘点报表-复盘差异.xls'),
        ['序号', '类别', '货号', '品名', '单位', '系统库存', '初盘数量', '复盘数量', '复盘差异'], rows)

    for name, previous in (('差异处理单.xls', False), ('上次差异处理单.xls', True)):
        rows = []
        for r in range(items):
            i = order[items - 1 - r if previous else r]
            code, pname, spec, unit = item(i)
            d = difference(i + 1) if previous else difference(i)
            # Amounts at purchase price, not proportional to the quantities.
            rows.append([r + 1, '饮料' if i % 3 else '日用', code, pname, i % 40, i % 40 + d, d,
                         d * (1.5 + (i % 13) / 4)])
        xls(os.path.join(folder, '系统导出', name),
            ['行号', '类别名称', '货号', '品名', '系统库存', '盘点数量', '盈亏数量', '盈亏金额',
             '差异原因'], rows)


if __name__ == '__main__':
    if sys.argv[1] == 'steps':
        steps(sys.argv[2])
    else:
        review(sys.argv[2], int(sys.argv[3]))
