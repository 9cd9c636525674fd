// What we write as .xls, read back by independent programs: xlrd (with formatting) and
// Apache POI's strict HSSF parser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sheet/io.h"
#include "sheet/xls_support.h"

namespace {

namespace fs = std::filesystem;
using namespace tandorel;
using sheet::Style;

void save(const std::string& bytes, const fs::path& file) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

std::string longChinese(size_t n) {
    std::string s;
    const char* parts[] = {"盘", "点", "表", "A"};
    for (size_t i = 0; i < n; ++i) s += parts[i % 4];
    return s;
}

// Two sheets with what the steps use: styled headers, an apostrophe-marked code, numbers
// under formats, a long text that crosses CONTINUE records, many shared strings, widths,
// heights, merges, and page setup with print area and titles on the active sheet.
std::unique_ptr<sheet::Workbook> fixture() {
    auto book = std::make_unique<sheet::Workbook>();
    sheet::Worksheet& a = book->addSheet("库存");
    sheet::Worksheet& b = book->addSheet("汇总");

    Style head;
    head.font.bold = true;
    head.font.size = 12;
    head.font.color = 0xC00000;
    head.fill = sheet::Fill::solidColor(0xFFC000);
    head.left = head.right = head.top = head.bottom = {sheet::BorderStyle::Thin, 0x0070C0};
    head.hAlign = sheet::HAlign::Center;
    head.vAlign = sheet::VAlign::Center;
    head.wrap = true;
    a.setText(1, 1, "商品编码");
    a.setStyle(1, 1, head);
    a.setText(1, 2, "数量");
    a.setStyle(1, 2, head);

    Style code;
    code.numFmt = "@";
    code.quotePrefix = true;
    a.setText(2, 1, "00123");
    a.setStyle(2, 1, code);
    Style twoDecimals;
    twoDecimals.numFmt = "0.00";
    a.setNumber(2, 2, 12.5);
    a.setStyle(2, 2, twoDecimals);
    Style date;
    date.numFmt = "yyyy-mm-dd";
    a.setNumber(2, 3, 45000);
    a.setStyle(2, 3, date);
    a.setBool(2, 4, true);
    a.setError(2, 5, sheet::ErrorCode::NA);
    a.setNumber(2, 6, 0.1);
    a.setNumber(2, 7, -123456789.25);
    a.setNumber(2, 8, 3);
    a.setNumber(2, 9, 1e300);

    a.setText(3, 1, longChinese(9000));
    Style blue;
    blue.fill = sheet::Fill::solidColor(0xADD8E6);
    a.setStyle(3, 6, blue);

    for (int i = 0; i < 3000; ++i) a.setText(10 + i, 1, "编号" + std::to_string(i));

    a.setColumnWidth(1, 12.3);
    a.setColumnWidth(2, 20);
    a.setRowHeight(1, 20);
    a.merge({1, 3, 1, 5});

    b.setText(1, 1, "合计");
    b.setNumber(2, 1, 42);
    b.showGridlines = false;
    sheet::PageSetup& ps = b.pageSetup;
    ps.orientation = sheet::Orientation::Landscape;
    ps.fitToPage = true;
    ps.fitWidth = 1;
    ps.fitHeight = 0;
    ps.marginLeft = 0.25;
    ps.centerHorizontally = true;
    ps.header = "&C盘点表";
    ps.footer = "&C第 &P 页";
    ps.printArea = sheet::Range{1, 1, 20, 4};
    ps.printTitleRows = std::make_pair(1, 2);
    book->activeSheet = 1;
    return book;
}

const char* const kXlrdFacts = R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
def rgb(i):
    c = b.colour_map.get(i)
    return 'auto' if c is None else '%02X%02X%02X' % c
print('sheets', ','.join(s.name for s in b.sheets()))
for s in b.sheets():
    print('sheet', s.name, 'grid', s.show_grid_lines, 'selected', s.sheet_selected)
a = b.sheet_by_index(0)
def xf(r, c): return b.xf_list[a.cell_xf_index(r, c)]
x = xf(0, 0); f = b.font_list[x.font_index]
print('A1', a.cell_value(0, 0), f.name, f.bold, f.height, rgb(f.colour_index))
print('A1 fill', x.background.fill_pattern, rgb(x.background.pattern_colour_index))
print('A1 border', x.border.left_line_style, x.border.bottom_line_style, rgb(x.border.top_colour_index))
print('A1 align', x.alignment.hor_align, x.alignment.vert_align, x.alignment.text_wrapped)
x = xf(1, 0)
print('A2', a.cell_type(1, 0), a.cell_value(1, 0), x.lotus_123_prefix, b.format_map[x.format_key].format_str)
print('B2', a.cell_value(1, 1), b.format_map[xf(1, 1).format_key].format_str)
print('C2', a.cell_value(1, 2), b.format_map[xf(1, 2).format_key].format_str)
print('D2', a.cell_type(1, 3), a.cell_value(1, 3), 'E2', a.cell_type(1, 4), a.cell_value(1, 4))
print('F2', repr(a.cell_value(1, 5)), repr(a.cell_value(1, 6)), repr(a.cell_value(1, 7)), repr(a.cell_value(1, 8)))
t = a.cell_value(2, 0)
print('A3', len(t), t == ('盘点表A' * 2250))
x = xf(2, 5)
print('F3', a.cell_type(2, 5), x.background.fill_pattern, rgb(x.background.pattern_colour_index))
print('codes', all(a.cell_value(9 + i, 0) == '编号%d' % i for i in range(3000)))
print('merged', a.merged_cells)
print('widths', a.colinfo_map[0].width, a.colinfo_map[1].width)
print('height', a.rowinfo_map[0].height, a.rowinfo_map[0].height_mismatch)
for n in b.name_obj_list:
    print('name', n.name, n.scope, n.result.value[0].coords if n.name == 'Print_Area' else '')
)PY";

TEST(XlsWrite, XlrdReadsValuesAndFormatting) {
    TANDOREL_REQUIRE_PY("xlrd");
    test::TempDir dir;
    fs::path file = dir / "out.xls";
    save(sheet::writeXlsBytes(*fixture()), file);
    auto r = test::runPython(kXlrdFacts, {file.string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<std::string> expected = {
        "sheets 库存,汇总",
        "sheet 库存 grid 1 selected 0",
        "sheet 汇总 grid 0 selected 1",
        "A1 商品编码 宋体 1 240 C00000",
        "A1 fill 1 FFC000",
        "A1 border 1 1 0070C0",
        "A1 align 2 1 1",
        "A2 1 00123 1 @",
        "B2 12.5 0.00",
        "C2 45000.0 yyyy-mm-dd",
        "D2 4 1 E2 5 42",
        "F2 0.1 -123456789.25 3.0 1e+300",
        "A3 9000 True",
        "F3 6 1 ADD8E6",
        "codes True",
        "merged [(0, 1, 2, 5)]",
        "widths 3331 5302",
        "height 400 1",
        "name Print_Area 1 (1, 2, 0, 20, 0, 4)",
        "name Print_Titles 1 ",
    };
    EXPECT_EQ(lines(r.out), expected);
}

// POI 4.0.1 takes the fit-to-page flag from the wrong WSBOOL byte (it reports true for
// Excel's own default), so that flag is checked on the records below instead.
TEST(XlsWrite, PoiReadsValuesPageSetupAndStyles) {
    TANDOREL_REQUIRE_POI();
    test::TempDir dir;
    fs::path file = dir / "out.xls";
    save(sheet::writeXlsBytes(*fixture()), file);
    auto r = test::xls::runPoi("XlsWriteCheck.java", {file.string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::vector<std::string> expected = {
        "sheets 2 active 1",
        "库存 grid true merged 1 A1 商品编码 bold true font 宋体 fill FFC000 border THIN",
        "库存 A2 00123 quote true format @ width 3331 height 400",
        "库存 values 3012 long 9000",
        "汇总 grid false landscape true paper 9 fit 1x0 left 0.25 hcenter true",
        "汇总 header 盘点表 footer 第 &P 页",
        "汇总 area 汇总!$A$1:$D$20 titles 1:2",
    };
    EXPECT_EQ(lines(r.out), expected);
}

TEST(XlsWrite, SameWorkbookGivesSameBytes) {
    auto book = fixture();
    std::string first = sheet::writeXlsBytes(*book);
    EXPECT_EQ(sheet::writeXlsBytes(*book), first);
    EXPECT_EQ(sheet::writeXlsBytes(*fixture()), first);
}

// More colours than the palette holds: the first 56 new ones become exact palette entries,
// the rest the nearest of them.
TEST(XlsWrite, PaletteMakesEveryColourExactWhileItCan) {
    TANDOREL_REQUIRE_PY("xlrd");
    auto book = sheet::Workbook::create();
    for (int i = 0; i < 60; ++i) {
        Style s;
        s.fill = sheet::Fill::solidColor(0x102030 + static_cast<sheet::Rgb>(i) * 0x010203);
        book->sheet(0).setStyle(i + 1, 1, s);
    }
    test::TempDir dir;
    save(sheet::writeXlsBytes(*book), dir / "c.xls");
    auto r = test::runPython(R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
exact = 0
for i in range(60):
    want = 0x102030 + i * 0x010203
    c = b.colour_map[b.xf_list[s.cell_xf_index(i, 0)].background.pattern_colour_index]
    exact += (c[0] << 16 | c[1] << 8 | c[2]) == want
print(exact)
)PY",
                             {(dir / "c.xls").string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "56\n");
}

// 1500 merges need two MERGEDCELLS records (at most 1026 ranges each); 65,536 rows of
// unshared numbers make a stream over 7 MB, whose FAT needs DIFAT sectors.
TEST(XlsWrite, LargeSheetsStayReadable) {
    TANDOREL_REQUIRE_PY("xlrd");
    auto book = sheet::Workbook::create();
    sheet::Worksheet& ws = book->sheet(0);
    for (int i = 0; i < 1500; ++i) ws.merge({1 + i, 20, 1 + i, 21});
    for (int r = 1; r <= 65536; ++r)
        for (int c = 1; c <= 7; ++c) ws.setNumber(r, c, r + c / 1000.0 + 1e-9);
    test::TempDir dir;
    std::string bytes = sheet::writeXlsBytes(*book);
    EXPECT_GT(bytes.size(), 109u * 128 * 512);
    save(bytes, dir / "big.xls");
    auto r = test::runPython(R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
print(s.nrows, s.ncols, len(s.merged_cells), repr(s.cell_value(65535, 6)))
)PY",
                             {(dir / "big.xls").string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "65536 21 1500 65536.007000001\n");
}

TEST(XlsWrite, RefusesWhatBiff8CannotHold) {
    struct Case {
        const char* what;
        void (*fill)(sheet::Worksheet&);
        const char* words;
    };
    const Case cases[] = {
        {"row 65537", [](sheet::Worksheet& ws) { ws.setNumber(65537, 1, 1); }, "65536 行"},
        {"column 257", [](sheet::Worksheet& ws) { ws.setNumber(1, 257, 1); }, "256 列"},
        {"32768 characters",
         [](sheet::Worksheet& ws) { ws.setText(1, 1, std::string(32768, 'x')); }, "32767"},
        {"merge past column 256",
         [](sheet::Worksheet& ws) {
             ws.merge({1, 250, 2, 300});
         },
         "合并"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto book = sheet::Workbook::create();
        c.fill(book->sheet(0));
        try {
            sheet::writeXlsBytes(*book);
            ADD_FAILURE() << "written";
        } catch (const sheet::FileError& e) {
            EXPECT_NE(e.reason().find(c.words), std::string::npos) << e.reason();
        }
    }
}

// Excel opens a file through the path the user gave; the error must name it.
TEST(XlsWrite, SaveErrorNamesTheFile) {
    auto book = sheet::Workbook::create();
    book->sheet(0).setNumber(70000, 1, 1);
    test::TempDir dir;
    try {
        sheet::saveWorkbook(*book, dir / "结果.xls", sheet::FileFormat::Xls);
        ADD_FAILURE() << "saved";
    } catch (const sheet::FileError& e) {
        EXPECT_EQ(e.file(), dir / "结果.xls");
    }
    EXPECT_FALSE(fs::exists(dir / "结果.xls"));
}

}  // namespace

// The record order Excel expects, as an independent walker (olefile and struct) sees it.
TEST(XlsWrite, RecordOrderOfGlobalsAndSheets) {
    TANDOREL_REQUIRE_PY("olefile");
    test::TempDir dir;
    save(sheet::writeXlsBytes(*fixture()), dir / "o.xls");
    auto r = test::runPython(R"PY(
import sys, struct, olefile
data = olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read()
cells = {0x0208, 0x00FD, 0x027E, 0x00BD, 0x0205, 0x0203, 0x00BE, 0x0201}
pos, out, eofs = 0, [], 0
while pos + 4 <= len(data) and eofs < 2:
    code, size = struct.unpack_from('<HH', data, pos)
    pos += 4 + size
    name = 'cells' if code in cells else '%04X' % code
    if not out or out[-1] != name:
        out.append(name)
    eofs += code == 0x000A
print(' '.join(out))
# WSBOOL of every sheet: bit 0x0100 switches printing to fit-to-pages.
pos, wsbool = 0, []
while pos + 4 <= len(data):
    code, size = struct.unpack_from('<HH', data, pos)
    if code == 0x0081:
        wsbool.append('%04X' % struct.unpack_from('<H', data, pos + 4)[0])
    pos += 4 + size
print(' '.join(wsbool))
)PY",
                             {(dir / "o.xls").string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Globals: BOF, interface, write access, code page, DSF, tab ids, protection, WINDOW1,
    // book settings, FONT, FORMAT, XF, STYLE, PALETTE, BOUNDSHEET, COUNTRY, SUPBOOK,
    // EXTERNSHEET, NAME, SST and its CONTINUEs, EXTSST, EOF. The first sheet: BOF,
    // calculation settings, print settings, DEFAULTROWHEIGHT, WSBOOL, HEADER, FOOTER,
    // centring, margins, SETUP, DEFCOLWIDTH, COLINFO, DIMENSIONS, rows and cells, WINDOW2,
    // MERGEDCELLS, EOF.
    EXPECT_EQ(r.out,
              "0809 00E1 00C1 00E2 005C 0042 0161 013D 009C 0019 0012 0013 01AF 01BC 003D 0040 "
              "008D 0022 000E 01B7 00DA 0031 041E 00E0 0293 0092 0160 0085 008C 01AE 0017 0018 "
              "00FC 003C 00FF 000A "
              "0809 000D 000C 000F 0011 0010 005F 002A 002B 0082 0080 0225 0081 0014 0015 0083 "
              "0084 0026 0027 0028 0029 00A1 0055 007D 0200 cells 023E 00E5 000A\n"
              "04C1 05C1\n");
}

// LibreOffice is optional (the README says why): where it is installed it must read what we
// write. Its CSV export is asked for UTF-8 (filter options: comma, quote, code 76); its
// default, the system's legacy code page, would turn every Chinese text into "?".
TEST(XlsWrite, LibreOfficeReadsWhatWeWrite) {
    TANDOREL_SKIP_WITHOUT_SOFFICE();
    test::TempDir dir;
    save(sheet::writeXlsBytes(*fixture()), dir / "lo.xls");
    std::string cmd = "cd '" + dir.path().string() + "' && " +
                      test::sofficeHeadless(dir / "profile") +
                      " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' "
                      "lo.xls >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "lo.csv", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto rows = lines(text);
    ASSERT_GE(rows.size(), 3u) << text.substr(0, 500);
    EXPECT_EQ(rows[0], "商品编码,数量,,,,,,,");
    // LibreOffice shows a .xls boolean under General as 1 (xlwt's TRUE as well).
    EXPECT_EQ(rows[1], "00123,12.50,2023-03-15,1,#N/A,0.1,-123456789.25,3,1E+300");
    EXPECT_EQ(rows[2], longChinese(9000) + ",,,,,,,,");
}

// Later steps re-open the workbooks earlier steps wrote: what the model holds must come
// back unchanged (values are checked against xlrd above; this covers the model's terms).
TEST(XlsWrite, OurOwnFilesReadBackIntoTheSameModel) {
    auto book = fixture();
    auto back = sheet::readXlsBytes(sheet::writeXlsBytes(*book), "back.xls");
    ASSERT_EQ(back->sheetCount(), 2);
    EXPECT_EQ(test::xls::valuesOf(*back), test::xls::valuesOf(*book));
    EXPECT_EQ(back->activeSheet, 1);
    const sheet::Worksheet& a = back->sheet(0);
    for (auto [row, col] : {std::pair{1, 1}, {2, 1}, {2, 2}, {2, 3}, {3, 6}})
        EXPECT_EQ(a.style(row, col), book->sheet(0).style(row, col)) << row << "," << col;
    EXPECT_EQ(a.columnWidth(1), 12.3);
    EXPECT_EQ(a.columnWidth(2), 20);
    EXPECT_EQ(a.rowInfo(1).height, 20);
    EXPECT_EQ(a.merges(), book->sheet(0).merges());
    EXPECT_EQ(back->sheet(1).pageSetup, book->sheet(1).pageSetup);
    EXPECT_FALSE(back->sheet(1).showGridlines);
}
