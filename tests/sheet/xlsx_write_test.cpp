// Writing .xlsx: what we write, read back by openpyxl.
#include <gtest/gtest.h>

#include <fstream>

#include "sheet/io.h"
#include "sheet/xlsx/dump.h"
#include "sheet/xlsx/package_patch.h"
#include "sheet/xlsx_support.h"
#include "support/python.h"

namespace tandorel::sheet {
namespace {

namespace fs = std::filesystem;
using test::openpyxlEval;
using test::TempDir;

// Writes the book as .xlsx into dir and returns the path; a failing save throws FileError (see
// FailuresNameTheFileAndReason), which ends the test before any comparison.
fs::path save(const Workbook& book, const TempDir& dir, const std::string& name = "out.xlsx") {
    fs::path file = dir / name;
    saveWorkbook(book, file, FileFormat::Xlsx);
    return file;
}

TEST(XlsxWrite, ValuesAndTypesReadByOpenpyxl) {
    TANDOREL_REQUIRE_PY("openpyxl");
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    // Rows and columns count from 1, so (1, 1) is A1; C1's 18-digit number checks how many
    // significant digits survive.
    ws.setNumber(1, 1, 42);
    ws.setNumber(1, 2, -0.1);
    ws.setNumber(1, 3, 123456789012345678.0);
    // A newline inside text reaches the dump as the escape \\n, and "00123" must stay text rather
    // than become 123.
    ws.setText(2, 1, "商品\n名称");
    ws.setText(2, 2, "tab\there");
    ws.setText(2, 3, "00123");
    ws.setBool(3, 1, true);
    ws.setBool(3, 2, false);
    // openpyxl lists these two as text, since they are written as formulas whose cached results
    // reach it as strings; openWorkbook below still reads them as errors.
    ws.setError(3, 3, ErrorCode::NA);
    ws.setError(3, 4, ErrorCode::Div0);
    // Column 16384 is XFD, Excel's last column, so the far corner of the grid must be written too.
    ws.setText(5000, 16384, "far");
    // The second sheet's cells follow all of Sheet1's because the dump script walks the worksheets
    // in order.
    book->addSheet("第二页").setNumber(2, 2, 7);
    TempDir dir;
    fs::path file = save(*book, dir);
    // libxlsxwriter writes 16 significant digits (Excel itself keeps 15).
    EXPECT_EQ(test::openpyxlDump(file),
              "Sheet1!A1\tn\t42\n"
              "Sheet1!B1\tn\t-0.1\n"
              "Sheet1!C1\tn\t1.234567890123457e+17\n"
              "Sheet1!A2\ts\t商品\\n名称\n"
              "Sheet1!B2\ts\ttab\\there\n"
              "Sheet1!C2\ts\t00123\n"
              "Sheet1!A3\tb\tTRUE\n"
              "Sheet1!B3\tb\tFALSE\n"
              "Sheet1!C3\ts\t#N/A\n"
              "Sheet1!D3\ts\t#DIV/0!\n"
              "Sheet1!XFD5000\ts\tfar\n"
              "第二页!B2\tn\t7\n");
    // An error is a formula of the error literal, which Excel evaluates to the error.
    EXPECT_EQ(
        openpyxlEval(file, "print(wb['Sheet1']['C3'].value, wb['Sheet1']['D3'].value)", false),
        "=#N/A =#DIV/0!\n");
    // Unlike openpyxl's data_only view, our reader turns the error formulas back into error values
    // and keeps the newline in A2.
    auto back = openWorkbook(file);
    EXPECT_EQ(back->sheet(0).value(3, 3), Value::err(ErrorCode::NA));
    EXPECT_EQ(back->sheet(0).value(3, 4), Value::err(ErrorCode::Div0));
    EXPECT_EQ(back->sheet(0).value(2, 1), Value::str("商品\n名称"));
}

TEST(XlsxWrite, StylesReadByOpenpyxl) {
    TANDOREL_REQUIRE_PY("openpyxl");
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    Style s;
    // Colors are 0xRRGGBB; openpyxl reports them with an FF alpha in front, so 0xFF0000 shows as
    // FFFF0000.
    s.font = {"黑体", 14, true, true, false, Underline::Single, 0xFF0000};
    s.fill = Fill::solidColor(0xFFFF00);
    s.left = {BorderStyle::Thin, 0x0000FF};
    s.bottom = {BorderStyle::Double, kAutoColor};
    s.hAlign = HAlign::Center;
    s.vAlign = VAlign::Top;
    s.wrap = true;
    s.numFmt = "#,##0.00";
    ws.setNumber(1, 1, 1);
    ws.setStyle(1, 1, s);

    Style black;
    // Black set explicitly must be written as a color (FF000000), whereas cells left with the
    // default font color report None.
    black.font.color = 0x000000;
    black.numFmt = "yyyy\"年\"m\"月\"d\"日\"";
    black.rotation = 135;
    // The script prints bgColor only for lightGrid fills, so A2 checks both pattern colors and the
    // other cells print "-".
    black.fill = {15, 0x112233, 0x445566};  // lightGrid
    ws.setNumber(2, 1, 45415);
    ws.setStyle(2, 1, black);

    // Same as the default style but apostrophe-marked: needs an xf of its own.
    Style quoted;
    // quotePrefix is the only difference from the default style, so A3 reads True and the plain A4
    // reads False.
    quoted.quotePrefix = true;
    ws.setText(3, 1, "00123");
    ws.setStyle(3, 1, quoted);
    ws.setText(4, 1, "plain");

    Style longFormat;
    longFormat.numFmt =
        "[Red][<=-1000]\"负数很大：\"#,##0.00;[Blue][>=1000]\"正数很大：\"#,##0.00;"
        "\"普通的数值在这里显示为：\"0.00_);@\"（文本）\"";
    // The size is counted in UTF-8 bytes; the assert keeps the format code at 128 bytes or more if
    // the literal is edited.
    ASSERT_GE(longFormat.numFmt.size(), 128u);
    ws.setNumber(5, 1, 5);
    ws.setStyle(5, 1, longFormat);

    TempDir dir;
    fs::path file = save(*book, dir);
    // Fields left unstyled come back as openpyxl's defaults: font 宋体 11, fill color 00000000,
    // rotation 0 and format General.
    EXPECT_EQ(
        openpyxlEval(file, R"PY(
ws = wb.active
def color(c):
    return c.rgb if c is not None and c.type == 'rgb' else None
for ref in ('A1', 'A2', 'A3', 'A4', 'A5'):
    c = ws[ref]
    f = c.font
    print(ref, f.name, f.sz, f.b, f.i, f.u, color(f.color), c.fill.fill_type, color(c.fill.fgColor),
          color(c.fill.bgColor) if c.fill.fill_type == 'lightGrid' else '-',
          c.border.left.style, color(c.border.left.color), c.border.bottom.style,
          c.alignment.horizontal, c.alignment.vertical, c.alignment.wrap_text,
          c.alignment.textRotation, c.number_format, c.quotePrefix)
# The Normal font, which column widths count in: a Chinese desktop's default.
print('normal', wb._fonts[0].name, wb._fonts[0].sz, wb._fonts[0].scheme)
)PY"),
        "A1 黑体 14.0 True True single FFFF0000 solid FFFFFF00 - thin FF0000FF double center "
        "top True 0 #,##0.00 False\n"
        "A2 宋体 11.0 False False None FF000000 lightGrid FF112233 FF445566 None None None "
        "None None None 135 yyyy\"年\"m\"月\"d\"日\" False\n"
        "A3 宋体 11.0 False False None None None 00000000 - None None None None None None 0 "
        "General True\n"
        "A4 宋体 11.0 False False None None None 00000000 - None None None None None None 0 "
        "General False\n"
        "A5 宋体 11.0 False False None None None 00000000 - None None None None None None 0 " +
            longFormat.numFmt + " False\nnormal 宋体 11.0 None\n");
    // And our reader agrees on the round trip.
    auto back = openWorkbook(file);
    // The whole style must survive the round trip; dumpStyle prints the style read back when it
    // differs.
    EXPECT_EQ(back->sheet(0).style(1, 1), s) << dumpStyle(back->sheet(0).style(1, 1));
    EXPECT_EQ(back->sheet(0).style(3, 1), quoted) << dumpStyle(back->sheet(0).style(3, 1));
    EXPECT_FALSE(back->sheet(0).style(4, 1).quotePrefix);
    EXPECT_EQ(back->sheet(0).style(5, 1).numFmt, longFormat.numFmt);
}

TEST(XlsxWrite, LayoutAndPageSetupReadByOpenpyxl) {
    TANDOREL_REQUIRE_PY("openpyxl");
    auto book = Workbook::create();
    // activeSheet is an index, so 1 selects the new sheet 打印, which the script sees as wb.active.
    book->addSheet("打印");
    book->activeSheet = 1;
    book->date1904 = true;
    Worksheet& ws = book->sheet(1);
    ws.setText(1, 1, "标题");
    // Ranges run {first row, first column, last row, last column}: {1, 1, 1, 4} is A1:D1, just as
    // printArea {1, 1, 40, 6} becomes $A$1:$F$40.
    ws.merge({1, 1, 1, 4});
    ws.setNumber(3, 2, 1);
    // Widths are stored as Excel keeps them: 12.3 is written as 13.0 and read back as 12.29, while
    // 20 is written as 20.7109375 and read back as 20.
    ws.setColumnWidth(2, 12.3);
    ws.mutableColumn(3).hidden = true;
    Style colStyle;
    colStyle.font.bold = true;
    // The column style is an id in the book's style table; openpyxl sees it as column E's bold
    // font.
    ws.mutableColumn(5).style = book->styles().intern(colStyle);
    ws.mutableColumn(5).width = 20;
    ws.setRowHeight(2, 30);
    // A fitted height is written with ht but without customHeight, unlike row 2; the script checks
    // the raw <row> tags for this.
    ws.setRowHeight(3, 22.5, false);  // fitted, not set by hand
    ws.mutableRowInfo(4).hidden = true;
    // Only this sheet hides gridlines; Sheet1 keeps the default, which openpyxl reports as None.
    ws.showGridlines = false;
    PageSetup& p = ws.pageSetup;
    p.orientation = Orientation::Landscape;
    p.paperSize = 9;
    p.fitToPage = true;
    // fitWidth 1 is the default and is left out of the file, so openpyxl reports None, while
    // fitHeight 0 is written as 0.
    p.fitWidth = 1;
    p.fitHeight = 0;
    p.marginLeft = 0.25;
    p.marginRight = 0.3;
    p.marginTop = 0.5;
    p.marginBottom = 0.6;
    p.marginHeader = 0.1;
    p.marginFooter = 0.2;
    p.centerHorizontally = true;
    // &C opens the centre section, and &"font" and &14 set the font and size, which openpyxl
    // separates from the text 盘点表.
    p.header = "&C&\"宋体,Bold\"&14盘点表";
    // && is a literal ampersand and &P and &N are page codes; openpyxl keeps both as typed in its
    // section text.
    p.footer = "&L第 &P 页&R共 &N 页 && 结束";
    p.printArea = Range{1, 1, 40, 6};
    p.printTitleRows = std::make_pair(1, 2);
    p.printTitleCols = std::make_pair(1, 1);

    TempDir dir;
    fs::path file = save(*book, dir);
    EXPECT_EQ(openpyxlEval(file, R"PY(
ws = wb['打印']
print(wb.active.title, wb.epoch.year, ws.merged_cells.ranges[0].coord, ws.sheet_view.showGridLines,
      wb['Sheet1'].sheet_view.showGridLines)
print(ws.column_dimensions['B'].width, ws.column_dimensions['C'].hidden,
      ws.column_dimensions['E'].width, ws.column_dimensions['E'].font.b)
print(ws.row_dimensions[2].height, ws.row_dimensions[4].hidden)
# openpyxl reports any row with a height as custom: the package itself says which are.
import re, zipfile
part = zipfile.ZipFile(path).read('xl/worksheets/sheet2.xml').decode()
print(*(re.search('<row r="%d"[^>]*>' % r, part).group(0) for r in (2, 3)))
ps = ws.page_setup
print(ps.orientation, ps.paperSize, ps.fitToWidth, ps.fitToHeight, ws.sheet_properties.pageSetUpPr.fitToPage)
m = ws.page_margins
print(m.left, m.right, m.top, m.bottom, m.header, m.footer, ws.print_options.horizontalCentered)
print(ws.print_area, ws.print_title_rows, ws.print_title_cols)
print(ws.oddHeader.center.text, ws.oddHeader.center.font, ws.oddHeader.center.size)
print(ws.oddFooter.left.text, '|', ws.oddFooter.right.text)
)PY",
                           false),
              // None: attributes left at their defaults (gridlines shown, one page wide).
              "打印 1904 A1:D1 False None\n"
              "13.0 True 20.7109375 True\n"
              "30.0 True\n"
              "<row r=\"2\" ht=\"30\" customHeight=\"1\"/> <row r=\"3\" ht=\"22.5\">\n"
              "landscape 9 None 0 True\n"
              "0.25 0.3 0.5 0.6 0.1 0.2 True\n"
              "['$A$1:$F$40'] $1:$2 $A:$A\n"
              "盘点表 宋体,Bold 14\n"
              "第 &P 页 | 共 &N 页 && 结束\n");
    // Read back, the sheet is what was written, widths as Excel shows them.
    auto back = openWorkbook(file);
    // The reader must give back the same active sheet, epoch, merges, page setup and text.
    const Worksheet& r = back->sheet(1);
    EXPECT_EQ(back->activeSheet, 1);
    EXPECT_TRUE(back->date1904);
    EXPECT_EQ(r.merges(), ws.merges());
    EXPECT_EQ(r.columnWidth(2), 12.29);
    EXPECT_EQ(r.columnWidth(5), 20);
    EXPECT_EQ(r.pageSetup, p);
    EXPECT_EQ(r.value(1, 1), Value::str("标题"));
}

// Rows are written for their cells or for a height, style or hidden flag of their own;
// the sheet's used area counts both.
TEST(XlsxWrite, RowsAndUsedAreaReadByOpenpyxl) {
    TANDOREL_REQUIRE_PY("openpyxl");
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    // Rows without a height of their own report this default: rows 2 and 4 read 20.0, and row 3
    // reads its own 33.75.
    ws.defaultRowHeight = 20;
    Style bold;
    bold.font.bold = true;
    // One interned style id serves both as row 6's style and as the format of the blank cell E7.
    const uint32_t boldId = book->styles().intern(bold);
    ws.setText(2, 2, "首");
    ws.setRowHeight(3, 33.75);
    ws.mutableRowInfo(4).hidden = true;
    ws.setNumber(4, 3, 4);
    // Row 6 has no cells, so it must be written for its style alone, which openpyxl reports as
    // customFormat True.
    RowInfo& styled = ws.mutableRowInfo(6);
    styled.hasStyle = true;
    styled.style = boldId;
    // A blank cell kept for its style still counts toward the used area, so the area runs from B2
    // to E7.
    ws.setStyleId(7, 5, boldId);  // a blank cell, kept for its format
    TempDir dir;
    fs::path file = save(*book, dir);
    EXPECT_EQ(openpyxlEval(file, R"PY(
ws = wb.active
rd = ws.row_dimensions
print(ws.sheet_format.defaultRowHeight, [(r, rd[r].height, rd[r].hidden) for r in (2, 3, 4)])
print(rd[6].font.b, rd[6].customFormat, ws['E7'].value, ws['E7'].font.b)
ro = openpyxl.load_workbook(path, read_only=True)
print(ro.active.calculate_dimension())
)PY"),
              "20.0 [(2, 20.0, False), (3, 33.75, False), (4, 20.0, True)]\n"
              "True True None True\n"
              "B2:E7\n");
}

// Texts come back as they were written, also those that look like markup or like
// Excel's escapes of characters XML cannot hold ("_x0041_" is a literal, not an "A").
TEST(XlsxWrite, TextsReadBackAsWritten) {
    TANDOREL_REQUIRE_PY("openpyxl");
    // The last text needs the explicit length 6, since a plain literal would end at the \0 and
    // give only "nul".
    const std::vector<std::string> texts = {" 前后有空格 ",
                                            "a&b<c>\"d'",
                                            "_x0041_",
                                            "x_x00e9_y",
                                            std::string("bell\x07 and cr\r"),
                                            std::string("nul\0in", 6)};
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    for (size_t i = 0; i < texts.size(); ++i) ws.setText(static_cast<int>(i) + 1, 1, texts[i]);
    TempDir dir;
    fs::path file = save(*book, dir);
    // openpyxl reads markup and blanks as Excel does (it leaves _xHHHH_ escapes as they are).
    EXPECT_EQ(openpyxlEval(file, "print(repr(wb.active['A1'].value), wb.active['A2'].value)"),
              "' 前后有空格 ' a&b<c>\"d'\n");
    auto back = openWorkbook(file);
    // All six texts must come back unchanged from our reader, with "_x0041_" kept literal and the
    // control characters and NUL included.
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(back->sheet(0).value(static_cast<int>(i) + 1, 1), Value::str(texts[i])) << i;
}

// The model keeps no pictures, so a header's picture code has nothing to show.
TEST(XlsxWrite, PictureCodesLeftOutOfHeaders) {
    TANDOREL_REQUIRE_PY("openpyxl");
    auto book = Workbook::create();
    // &G and &[Picture] are picture codes: the left section "&G&&G" loses its &G and keeps the
    // literal && before G, giving "&&G", and the right section keeps only &P.
    book->sheet(0).pageSetup.header = "&L&G&&G&C页&R&[Picture]&P";
    TempDir dir;
    fs::path file = save(*book, dir);
    EXPECT_EQ(openpyxlEval(
                  file, "h = wb.active.oddHeader\nprint(h.left.text, h.center.text, h.right.text)"),
              "&&G 页 &P\n");
}

TEST(XlsxWrite, FailuresNameTheFileAndReason) {
    TempDir dir;
    struct Case {
        const char* name;
        std::function<void(Workbook&)> setUp;
        fs::path file;
        const char* reasonContains;
    };
    // Each case must throw FileError naming the target, with a reason that contains the listed
    // text: the system's message, the cell C2 that setText(2, 3) filled, or 页眉 for the header.
    const std::vector<Case> cases = {
        // The system's reason, not libxlsxwriter's wording.
        {"folder missing", [](Workbook&) {}, dir / "no-such-folder" / "x.xlsx",
         "无法写入文件：No such file or directory"},
        {"text over Excel's 32767 characters",
         [](Workbook& b) { b.sheet(0).setText(2, 3, std::string(40000, 'x')); }, dir / "long.xlsx",
         "C2"},
        {"header over 255 characters",
         [](Workbook& b) { b.sheet(0).pageSetup.header = std::string(300, 'h'); }, dir / "hdr.xlsx",
         "页眉"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto book = Workbook::create();
        c.setUp(*book);
        try {
            saveWorkbook(*book, c.file, FileFormat::Xlsx);
            // Reached only when saving did not throw.
            ADD_FAILURE() << "saved without error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.file(), c.file);
            EXPECT_NE(e.reason().find(c.reasonContains), std::string::npos) << e.reason();
        }
        // No case may leave the target file behind, not even a partly written one.
        EXPECT_FALSE(fs::exists(c.file));
    }
    // Nothing half-written is left beside the target either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

TEST(XlsxWrite, StylePatchEditsOnlyWhatItMust) {
    xlsx::PackagePatch patch;
    // Index 2 counts cellXfs from 0, so the third xf (a="3") gains quotePrefix, and the xf in
    // cellStyleXfs is left alone.
    patch.quotePrefixXfs = {2};
    // The placeholder P0 in formatCode is swapped for the real code, escaped for an attribute:
    // quotes as &quot; and < and > as &lt; and &gt;.
    patch.formatCodes = {{"P0", "0.00;\"<负>\"0.00"}};
    patch.date1904 = true;
    // The expected text also shows the font's charset element removed, while all other markup is
    // copied as it was.
    EXPECT_EQ(
        xlsx::patchStylesXml("<numFmts><numFmt numFmtId=\"164\" formatCode=\"P0\"/></numFmts>"
                             "<fonts><font><charset val=\"1\"/></font></fonts>"
                             "<cellStyleXfs><xf a=\"0\"/></cellStyleXfs>"
                             "<cellXfs><xf a=\"1\"/><xf a=\"2\"><alignment/></xf><xf a=\"3\"/>"
                             "<xf a=\"4\"/></cellXfs>",
                             patch),
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.00;&quot;&lt;负&gt;&quot;0.00\"/>"
        "</numFmts><fonts><font></font></fonts><cellStyleXfs><xf a=\"0\"/></cellStyleXfs>"
        "<cellXfs><xf a=\"1\"/><xf a=\"2\"><alignment/></xf><xf quotePrefix=\"1\" a=\"3\"/>"
        "<xf a=\"4\"/></cellXfs>");
    // date1904 is inserted as the first attribute of workbookPr, and the existing attribute is
    // kept after it.
    EXPECT_EQ(xlsx::patchWorkbookXml("<workbook><workbookPr defaultThemeVersion=\"1\"/></workbook>",
                                     patch),
              "<workbook><workbookPr date1904=\"1\" defaultThemeVersion=\"1\"/></workbook>");
    // Merges go right after the cells, also when a sheet has none.
    EXPECT_EQ(xlsx::patchMergeCells("<worksheet><sheetData/><pageMargins/></worksheet>",
                                    {"A1:J1", "B3:C4"}),
              "<worksheet><sheetData/><mergeCells count=\"2\"><mergeCell ref=\"A1:J1\"/>"
              "<mergeCell ref=\"B3:C4\"/></mergeCells><pageMargins/></worksheet>");
    // Without a worksheet root, the mergeCells block still lands right after </sheetData>.
    EXPECT_EQ(xlsx::patchMergeCells("<sheetData><row/></sheetData><pageMargins/>", {"A1:B1"}),
              "<sheetData><row/></sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/>"
              "</mergeCells><pageMargins/>");
    // Rows written apart go where the part has none, with the used area they cover.
    EXPECT_EQ(
        xlsx::patchSheetData("<dimension ref=\"A1\"/><cols/><sheetData/><mergeCells/>",
                             {"B2:C3", "<sheetData><row r=\"2\"/></sheetData>"}),
        "<dimension ref=\"B2:C3\"/><cols/><sheetData><row r=\"2\"/></sheetData><mergeCells/>");
    // A part holding only an empty sheetData, with no dimension element, is refused with
    // std::logic_error.
    EXPECT_THROW(xlsx::patchSheetData("<sheetData/>", {"A1", "<sheetData/>"}), std::logic_error);
}

}  // namespace
}  // namespace tandorel::sheet
