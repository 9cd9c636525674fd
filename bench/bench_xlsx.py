"""openpyxl's side of bench_xlsx: prints the seconds one step took, wall-clock and CPU.

    bench_xlsx.py read FILE        every cell of FILE in read_only mode
    bench_xlsx.py write FILE OUT   the cells of FILE (loaded first, not timed) to OUT in
                                   write_only mode, with the same number formats
"""
import sys
import time

import openpyxl
from openpyxl.cell import WriteOnlyCell


def read(path):
    start, cpu = time.perf_counter(), time.process_time()
    wb = openpyxl.load_workbook(path, read_only=True, data_only=True)
    cells = 0
    for ws in wb.worksheets:
        for row in ws.iter_rows(values_only=True):
            cells += sum(1 for v in row if v is not None)
    wb.close()
    print(time.perf_counter() - start, time.process_time() - cpu, cells)


def write(path, out):
    src = openpyxl.load_workbook(path, read_only=True)
    sheets = []
    for ws in src.worksheets:
        rows = [[(c.value, c.number_format) for c in row] for row in ws.iter_rows()]
        sheets.append((ws.title, rows))
    src.close()

    start, cpu = time.perf_counter(), time.process_time()
    wb = openpyxl.Workbook(write_only=True)
    for title, rows in sheets:
        ws = wb.create_sheet(title)
        for row in rows:
            cells = []
            for value, fmt in row:
                cell = WriteOnlyCell(ws, value=value)
                if fmt != 'General':
                    cell.number_format = fmt
                cells.append(cell)
            ws.append(cells)
    wb.save(out)
    print(time.perf_counter() - start, time.process_time() - cpu,
          sum(len(r) for _, rows in sheets for r in rows))


if __name__ == '__main__':
    if sys.argv[1] == 'read':
        read(sys.argv[2])
    else:
        write(sys.argv[2], sys.argv[3])
