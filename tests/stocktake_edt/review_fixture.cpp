/*
 * Shared helpers for the review-sheet tests, working through Python scripts. writeXlsxFixture
 * writes the rows to a temporary .xls with the xlwt fixture writer. It then has openpyxl copy
 * every non-empty cell into an .xlsx whose sheet is named Sheet1. dumpReviewSheet runs kDumpReview
 * through check on a finished sheet. xlrd gives the cells, fills, fonts, borders, widths and
 * defined names. A walk of the BIFF records in the Workbook stream gives the footer, margins and
 * page setup.
 */
#include "review_fixture.h"

#include "frame/fs_util.h"

namespace tandorel::test {

namespace fs = std::filesystem;

namespace {

// xlrd indexes rows and columns from 0 and openpyxl from 1, hence the +1. Cells that are empty in
// the source are not written at all, and numbers arrive as the floats xlrd reads.
const char* kToXlsx = R"(
import sys, xlrd, openpyxl
src = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Sheet1'
for r in range(src.nrows):
    for c in range(src.ncols):
        if src.cell_type(r, c) != xlrd.XL_CELL_EMPTY:
            ws.cell(r + 1, c + 1, src.cell_value(r, c))
wb.save(sys.argv[2])
)";

// The record walk counts BOF records (0x0809) and keeps only those after the second one, the first
// worksheet, up to its EOF (0x000A). The last body seen for each code is kept. text() reads a BIFF
// string: a 16-bit character count and a flag byte whose bit 0 selects UTF-16LE. A fill is
// reported only for a solid pattern. "unbordered" lists up to 20 cells without a line style of 1
// on all four sides.
const char* kDumpReview = R"(
import sys, struct, xlrd, olefile
path = sys.argv[1]
b = xlrd.open_workbook(path, formatting_info=True)
s = b.sheet_by_index(0)
def rgb(i):
    c = b.colour_map.get(i)
    return 'auto' if c is None else '%02X%02X%02X' % c
def xf(r, c):
    return b.xf_list[s.cell_xf_index(r, c)]
def cell(r, c):
    t = s.cell_type(r, c)
    if t in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK): return '-'
    v = s.cell_value(r, c)
    if t == xlrd.XL_CELL_TEXT: return 's:' + v
    if t == xlrd.XL_CELL_NUMBER: return 'n:' + (str(int(v)) if v == int(v) else repr(v))
    return '?:' + repr(v)
def fill(r, c):
    if r >= s.nrows or c >= s.ncols: return '-'
    bg = xf(r, c).background
    return rgb(bg.pattern_colour_index) if bg.fill_pattern == 1 else '-'
print('merged', sorted(s.merged_cells))
ncols = s.ncols
for r in range(s.nrows):
    print(r + 1, ' '.join(cell(r, c) for c in range(ncols)))
for r in range(2, s.nrows):
    runs = []
    for c in range(ncols):
        f = fill(r, c)
        if runs and runs[-1][0] == f: runs[-1][1] += 1
        else: runs.append([f, 1])
    print('fill', r + 1, ' '.join(f if n == 1 else '%s*%d' % (f, n) for f, n in runs))
x = xf(0, 0); f = b.font_list[x.font_index]
print('title', f.bold, f.height / 20, fill(0, 0), x.alignment.hor_align, x.alignment.vert_align,
      s.rowinfo_map[0].height / 20 if 0 in s.rowinfo_map else None)
x = xf(1, 1); f = b.font_list[x.font_index]
print('header', f.name, f.height / 20, f.bold, fill(1, 1), x.alignment.hor_align, x.alignment.vert_align, x.alignment.text_wrapped)
if s.nrows > 2:
    x = xf(2, 3); f = b.font_list[x.font_index]
    print('data', f.name, f.height / 20, f.bold, x.alignment.hor_align, x.alignment.vert_align, x.alignment.text_wrapped)
bare = []
for r in range(s.nrows):
    for c in range(ncols):
        bd = xf(r, c).border
        if (bd.left_line_style, bd.right_line_style, bd.top_line_style, bd.bottom_line_style) != (1, 1, 1, 1):
            bare.append(xlrd.cellname(r, c))
print('unbordered', ' '.join(bare[:20]) or 'none')
if s.nrows > 2:
    print('formats', ' '.join(b.format_map[xf(2, c).format_key].format_str for c in range(ncols)))
print('widths', ' '.join('%.2f' % (s.colinfo_map[c].width / 256) if c in s.colinfo_map else '?' for c in range(ncols)))
fitted = [r + 1 for r in range(1, s.nrows) if r in s.rowinfo_map and not s.rowinfo_map[r].height_mismatch]
print('fitted rows', len(fitted) == s.nrows - 1)
for n in b.name_obj_list:
    coords = n.result.value[0].coords if n.result and n.result.value else None
    print('name', n.name, coords)
data = olefile.OleFileIO(path).openstream('Workbook').read()
pos, bofs, rec = 0, 0, {}
while pos + 4 <= len(data):
    code, size = struct.unpack_from('<HH', data, pos)
    body = data[pos + 4: pos + 4 + size]
    pos += 4 + size
    if code == 0x0809:
        bofs += 1
        continue
    if bofs != 2: continue
    if code == 0x000A: break
    rec[code] = body
def text(body):
    if not body: return ''
    n, flags = struct.unpack_from('<HB', body)
    raw = body[3:]
    return raw[:2 * n].decode('utf-16-le') if flags & 1 else raw[:n].decode('latin-1')
print('footer', text(rec.get(0x0015, b'')))
m = [round(struct.unpack('<d', rec[c])[0], 2) if c in rec else None for c in (0x26, 0x27, 0x28, 0x29)]
paper, scale, start, fw, fh, grbit = struct.unpack_from('<6H', rec[0x00A1])
hdr, ftr = struct.unpack_from("<dd", rec[0x00A1], 16)
print('margins', *m, round(ftr, 2))
wsbool = struct.unpack('<H', rec[0x0081])[0]
hc = struct.unpack('<H', rec[0x0083])[0] if 0x0083 in rec else 0
print('setup', paper, 'portrait' if grbit & 2 else 'landscape', 'nopls' if grbit & 4 else 'pls', fw, fh,
      bool(wsbool & 0x0100), bool(hc))
)";

}  // namespace

// The .xls lives only in a TempDir. If the conversion fails, the ASSERT records a fatal failure
// and returns from this helper, not from the calling test.
void writeXlsxFixture(const fs::path& file, const FixtureRows& rows) {
    TempDir dir;
    const fs::path xls = dir / "table.xls";
    writeXlsFixtures({{xls, rows}});
    // Arguments are the source .xls and the target path, in that order, as kToXlsx reads them from
    // sys.argv.
    const PyResult r = runPython(kToXlsx, {xls.string(), file.string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
}

// check runs the script with the file as its argument and returns its output, which the tests
// compare with the line formats listed in the header.
std::string dumpReviewSheet(const fs::path& file) {
    return check(kDumpReview, file);
}

}  // namespace tandorel::test
