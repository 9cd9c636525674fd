"""The independent side of bench_xls: the same 60,000 x 9 sheet written with xlwt, and a
file read with xlrd. Prints the best processor time of the runs asked for, in seconds."""
import sys
import time


def row_values(r):
    price = ((r * 37) % 100000) / 100.0
    return [
        '69%010d' % ((r * 7919) % 10000000000),
        '商品%d' % r,
        '类别%d' % (r % 37),
        r % 200,
        price,
        ((r * 37) % 100000) * 8 / 1000.0,
        45000 + r % 365,
        '货架%d' % (r % 120),
        r * 1.25,
    ]


def write(path, rows, repeats):
    import xlwt
    best = None
    for _ in range(repeats):
        start = time.process_time()
        wb = xlwt.Workbook(encoding='utf-8')
        ws = wb.add_sheet('数据')
        for r in range(rows):
            for c, v in enumerate(row_values(r)):
                ws.write(r, c, v)
        wb.save(path)
        t = time.process_time() - start
        best = t if best is None else min(best, t)
    return best


def read(path, repeats):
    import xlrd
    best = None
    for _ in range(repeats):
        start = time.process_time()
        xlrd.open_workbook(path)
        t = time.process_time() - start
        best = t if best is None else min(best, t)
    return best


if __name__ == '__main__':
    if sys.argv[1] == 'write':
        print('%.6f' % write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4])))
    else:
        print('%.6f' % read(sys.argv[2], int(sys.argv[3])))
