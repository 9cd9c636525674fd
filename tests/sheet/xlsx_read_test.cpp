// Reading .xlsx made elsewhere: by openpyxl, and by hand where a writer quirk matters.
#include <gtest/gtest.h>

#include <sstream>

#include "sheet/io.h"
#include "sheet/xlsx/dump.h"
#include "sheet/xlsx_support.h"
#include "support/python.h"

namespace tandorel::sheet {
namespace {

namespace fs = std::filesystem;
using test::minimalParts;
using test::TempDir;

// Captures dumpWorkbook's output as one string so whole listings can be compared.
std::string dumpOf(const Workbook& book) {
    std::ostringstream out;
    dumpWorkbook(book, out);
    return out.str();
}

// Wraps body in a script that imports openpyxl and its styles, so bodies can use Font, Color and
// the like unqualified. The script starts from the default workbook, with ws as its active sheet,
// and saves to made.xlsx. If the script fails, this throws with Python's output; otherwise the
// file is read back through openWorkbook.
std::unique_ptr<Workbook> makeWithOpenpyxl(const TempDir& dir, const std::string& body) {
    fs::path file = dir / "made.xlsx";
    test::PyResult r = test::runPython(
        "import sys, openpyxl\nfrom openpyxl.styles import *\nwb = openpyxl.Workbook()\n"
        "ws = wb.active\n" +
            body + "\nwb.save(sys.argv[1])\n",
        {file.string()});
    if (r.exitCode != 0) throw std::runtime_error(r.out);
    return openWorkbook(file);
}

// Writes hand-made parts as hand.xlsx and opens the file through the same path a user file takes.
std::unique_ptr<Workbook> readParts(const TempDir& dir,
                                    const std::map<std::string, std::string>& parts) {
    fs::path file = dir / "hand.xlsx";
    test::writePackage(file, parts);
    return openWorkbook(file);
}

// The expected texts follow the shortest form that reads back to the same double, with Python
// repr's switch to exponents. 0.0001 stays plain while 0.00001 becomes 1e-05. 9999999999999998
// stays plain while 1e16 becomes 1e+16. -0.0 keeps its sign.
TEST(XlsxDump, NumbersInShortestRoundTripForm) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {-0.0, "-0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {100000, "100000"},
        {1.0 / 3, "0.3333333333333333"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {123456789012345680.0, "1.2345678901234568e+17"},
        {9999999999999998.0, "9999999999999998"},
        {1e16, "1e+16"},
        {45415.5, "45415.5"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(dumpNumber(v), text) << v;
    // Carriage return is escaped as \r, alongside backslash, tab and newline.
    EXPECT_EQ(dumpEscape("a\\b\tc\nd\re"), "a\\\\b\\tc\\nd\\re");
}

// Covers every cell type. There are numbers small and large, text with escapes, padding and
// leading zeros that must stay text, both booleans, a formula and an error.
TEST(XlsxRead, ValuesAndTypesFromOpenpyxl) {
    TANDOREL_REQUIRE_PY("openpyxl");
    TempDir dir;
    auto book = makeWithOpenpyxl(dir, R"PY(
ws.title = '盘点'
ws['A1'] = 42
ws['B1'] = -0.125
ws['C1'] = 1e-07
ws['D1'] = 123456789012345
ws['A2'] = '商品编码'
ws['B2'] = 'two\nlines\tand tab'
ws['C2'] = '  padded  '
ws['D2'] = '00123'
ws['A3'] = True
ws['B3'] = False
ws['C3'] = '=SUM(A1:B1)'
ws['D3'].value = '#N/A'
ws['D3'].data_type = 'e'
wb.create_sheet('第二页')['B2'] = 'x'
)PY");
    // C3 has no line in the dump. The second sheet lists only B2.
    EXPECT_EQ(dumpOf(*book),
              "盘点!A1\tn\t42\n"
              "盘点!B1\tn\t-0.125\n"
              "盘点!C1\tn\t1e-07\n"
              "盘点!D1\tn\t123456789012345\n"
              "盘点!A2\ts\t商品编码\n"
              "盘点!B2\ts\ttwo\\nlines\\tand tab\n"
              "盘点!C2\ts\t  padded  \n"
              "盘点!D2\ts\t00123\n"
              "盘点!A3\tb\tTRUE\n"
              "盘点!B3\tb\tFALSE\n"
              "盘点!D3\te\t#N/A\n"
              "第二页!B2\ts\tx\n");
    // The formula has no cached value: nothing to show, but it is no plain blank either.
    EXPECT_EQ(book->sheet(0).type(3, 3), CellType::Empty);
}

TEST(XlsxRead, StylesFromOpenpyxl) {
    TANDOREL_REQUIRE_PY("openpyxl");
    TempDir dir;
    auto book = makeWithOpenpyxl(dir, R"PY(
ws['A1'] = 1
ws['A1'].font = Font(name='宋体', size=12, bold=True, italic=True, underline='double', color='FFFF0000')
ws['A2'] = 2
ws['A2'].fill = PatternFill('solid', fgColor='FFFFFF00')
ws['A3'] = 3
ws['A3'].border = Border(left=Side('thin', color='FF0000FF'), bottom=Side('double'), top=Side('mediumDashed'))
ws['A4'] = 4
ws['A4'].alignment = Alignment(horizontal='center', vertical='top', wrap_text=True, indent=2, text_rotation=135)
ws['A5'] = 5
ws['A5'].number_format = '0.00'
ws['A6'] = 6
ws['A6'].number_format = 'yyyy"年"m"月"d"日"'
ws['A7'] = '007'
ws['A7'].quotePrefix = True
ws['A7'].protection = Protection(locked=False, hidden=True)
ws['A8'] = 8
ws['A8'].fill = PatternFill('solid', fgColor=Color(theme=4, tint=0.3999755851924192))
ws['A9'] = 9
ws['A9'].fill = PatternFill('lightGrid', fgColor=Color(indexed=10), bgColor='FF00FF00')
ws['A10'] = 10
ws['A10'].font = Font(strike=True, color=Color(indexed=12))
)PY");
    const Worksheet& ws = book->sheet(0);
    // Rows and columns count from 1, so style(1, 1) is A1.
    const Style& a1 = ws.style(1, 1);
    EXPECT_EQ(a1.font.name, "宋体");
    EXPECT_EQ(a1.font.size, 12);
    EXPECT_TRUE(a1.font.bold && a1.font.italic);
    EXPECT_EQ(a1.font.underline, Underline::Double);
    // ARGB FFFF0000 loses its alpha byte, leaving 0xFF0000.
    EXPECT_EQ(a1.font.color, 0xFF0000u);
    EXPECT_EQ(ws.style(2, 1).fill, Fill::solidColor(0xFFFF00));
    const Style& a3 = ws.style(3, 1);
    EXPECT_EQ(a3.left, (Border{BorderStyle::Thin, 0x0000FF}));
    // A side given without a colour reads as kAutoColor, not black.
    EXPECT_EQ(a3.bottom, (Border{BorderStyle::Double, kAutoColor}));
    EXPECT_EQ(a3.top.style, BorderStyle::MediumDashed);
    // A side the script never set reads as None.
    EXPECT_EQ(a3.right.style, BorderStyle::None);
    const Style& a4 = ws.style(4, 1);
    EXPECT_EQ(a4.hAlign, HAlign::Center);
    EXPECT_EQ(a4.vAlign, VAlign::Top);
    EXPECT_TRUE(a4.wrap);
    EXPECT_EQ(a4.indent, 2);
    EXPECT_EQ(a4.rotation, 135);
    EXPECT_EQ(ws.style(5, 1).numFmt, "0.00");
    EXPECT_EQ(ws.style(6, 1).numFmt, "yyyy\"年\"m\"月\"d\"日\"");
    const Style& a7 = ws.style(7, 1);
    EXPECT_TRUE(a7.quotePrefix);
    EXPECT_FALSE(a7.locked);
    EXPECT_TRUE(a7.hidden);
    // Office theme accent 1 (4F81BD) lightened 40%: Excel's swatch shows 95B3D7.
    EXPECT_EQ(ws.style(8, 1).fill.fg, 0x95B3D7u);
    // Pattern 15 = lightGrid; palette index 10 is red.
    EXPECT_EQ(ws.style(9, 1).fill, (Fill{15, 0xFF0000, 0x00FF00}));
    EXPECT_TRUE(ws.style(10, 1).font.strike);
    // Indexed colour 12 resolves through the default palette to 0x0000FF.
    EXPECT_EQ(ws.style(10, 1).font.color, 0x0000FFu);
    // openpyxl's default style (Calibri 11) is the pool's default.
    EXPECT_EQ(book->styles().get(0).font.name, "Calibri");
}

TEST(XlsxRead, LayoutAndPageSetupFromOpenpyxl) {
    TANDOREL_REQUIRE_PY("openpyxl");
    TempDir dir;
    auto book = makeWithOpenpyxl(dir, R"PY(
ws.title = 'first'
ws2 = wb.create_sheet('打印')
ws2['A1'] = 'x'
ws2.column_dimensions['B'].width = 13.0
ws2.column_dimensions['C'].hidden = True
ws2.column_dimensions['D'].width = 9.140625
ws2.row_dimensions[2].height = 30
ws2.row_dimensions[3].hidden = True
ws2.merge_cells('A5:C6')
ws2.sheet_view.showGridLines = False
ws2.page_setup.orientation = 'landscape'
ws2.page_setup.paperSize = 9
ws2.page_setup.fitToWidth = 1
ws2.page_setup.fitToHeight = 0
ws2.sheet_properties.pageSetUpPr.fitToPage = True
ws2.page_margins = openpyxl.worksheet.page.PageMargins(left=0.25, right=0.3, top=0.5, bottom=0.6, header=0.1, footer=0.2)
ws2.print_options.horizontalCentered = True
ws2.print_area = 'A1:F40'
ws2.print_title_rows = '1:2'
ws2.print_title_cols = 'A:B'
ws2.oddHeader.center.text = '&"宋体,Bold"盘点表'
ws2.oddFooter.left.text = '第 &P 页'
ws2.oddFooter.right.text = '共 &N 页'
wb.active = 1
)PY");
    ASSERT_EQ(book->sheetCount(), 2);
    // The script's wb.active = 1 makes the second sheet the active one.
    EXPECT_EQ(book->activeSheet, 1);
    const Worksheet& ws = book->sheet(1);
    // 13.0 stored = 91 px = 12.29 characters shown; 9.140625 is Excel's 8.43.
    EXPECT_EQ(ws.columnWidth(2), 12.29);
    EXPECT_TRUE(ws.column(3).hidden);
    EXPECT_EQ(ws.columnWidth(4), 8.43);
    EXPECT_EQ(ws.rowInfo(2).height, 30);
    // The height was given explicitly, so customHeight is set along with the value 30.
    EXPECT_TRUE(ws.rowInfo(2).customHeight);
    EXPECT_TRUE(ws.rowInfo(3).hidden);
    // A5:C6 becomes {top row, left column, bottom row, right column} = {5, 1, 6, 3}.
    EXPECT_EQ(ws.merges(), (std::vector<Range>{{5, 1, 6, 3}}));
    EXPECT_FALSE(ws.showGridlines);
    EXPECT_TRUE(book->sheet(0).showGridlines);
    const PageSetup& p = ws.pageSetup;
    EXPECT_EQ(p.orientation, Orientation::Landscape);
    EXPECT_EQ(p.paperSize, 9);
    EXPECT_TRUE(p.fitToPage);
    EXPECT_EQ(p.fitWidth, 1);
    // A fitToHeight of 0 is read back as 0, not replaced by a default.
    EXPECT_EQ(p.fitHeight, 0);
    EXPECT_EQ(p.marginLeft, 0.25);
    EXPECT_EQ(p.marginRight, 0.3);
    EXPECT_EQ(p.marginTop, 0.5);
    EXPECT_EQ(p.marginBottom, 0.6);
    EXPECT_EQ(p.marginHeader, 0.1);
    EXPECT_EQ(p.marginFooter, 0.2);
    EXPECT_TRUE(p.centerHorizontally);
    EXPECT_FALSE(p.centerVertically);
    // A1:F40 becomes {1, 1, 40, 6}.
    EXPECT_EQ(p.printArea, (Range{1, 1, 40, 6}));
    EXPECT_EQ(p.printTitleRows, std::make_pair(1, 2));
    // Rows '1:2' and columns 'A:B' both become the pair (1, 2).
    EXPECT_EQ(p.printTitleCols, std::make_pair(1, 2));
    // The header and footer sections are joined into one string, each prefixed with &L, &C or &R.
    EXPECT_EQ(p.header, "&C&\"宋体,Bold\"盘点表");
    EXPECT_EQ(p.footer, "&L第 &P 页&R共 &N 页");
    // A sheet with no print area leaves the optional empty.
    EXPECT_FALSE(book->sheet(0).pageSetup.printArea);
}

// Default element namespace for the hand-made parts below.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// What other writers do that openpyxl does not.
TEST(XlsxRead, HandMadeCellForms) {
    TempDir dir;
    auto parts = minimalParts(
        "<sheetData>"
        // rows and cells without r: each follows the previous one
        "<row><c><v>1</v></c><c><v>2</v></c></row>"
        "<row><c t=\"s\"><v>0</v></c><c r=\"D2\" t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row>"
        "<row r=\"4\">"
        "<c r=\"A4\" t=\"inlineStr\"><is><r><t>in</t></r><r><rPr><b/></rPr><t>line</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>ignored</t></rPh></is></c>"
        "<c r=\"B4\" t=\"d\"><v>2024-05-03T12:00:00</v></c>"
        "<c r=\"C4\" t=\"str\"><f>A1&amp;\"x\"</f><v>1x</v></c>"
        "<c r=\"D4\" t=\"str\"><f>#DIV/0!</f><v>#DIV/0!</v></c>"
        "<c r=\"E4\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
        "<c r=\"F4\" t=\"b\"><v>1</v></c>"
        "<c r=\"G4\" t=\"str\"><f>\"\"</f><v></v></c>"
        "</row>"
        // a cell repeated: the last one wins
        "<row r=\"5\"><c r=\"B5\"><v>1</v></c><c r=\"A5\"><v>3</v></c><c "
        "r=\"B5\"><v>2</v></c></row>"
        "</sheetData>");
    // The three shared strings are a plain text, rich runs joined with their phonetic run dropped,
    // and _xHHHH_ escapes. _x000D__x000A_ becomes CR LF, and _x005F_ is an escaped underscore, so
    // _x005F_x000D_ stays as the literal text _x000D_.
    parts["xl/sharedStrings.xml"] =
        "<sst xmlns=\"" + kMain +
        "\"><si><t>plain</t></si>"
        "<si><r><t>ri</t></r><r><rPr><i/></rPr><t>ch</t></r><rPh><t>ルビ</t></rPh></si>"
        "<si><t>a_x000D__x000A_b_x005F_x000D_</t></si></sst>";
    auto book = readParts(dir, parts);
    const Worksheet& ws = book->sheet(0);
    // Row 1 has no r, giving A1 and B1. In row 2, E2 follows D2 and takes string index 2. B4's
    // date 2024-05-03T12:00 becomes serial 45415.5. D4 is a str formula with an error as its
    // cached text and dumps as e. G4's empty cached text is an empty string, not a missing cell.
    // In row 5 the second B5 wins, and A5 still lands at A5.
    EXPECT_EQ(dumpOf(*book),
              "Sheet1!A1\tn\t1\n"
              "Sheet1!B1\tn\t2\n"
              "Sheet1!A2\ts\tplain\n"
              "Sheet1!D2\ts\trich\n"
              "Sheet1!E2\ts\ta\\r\\nb_x000D_\n"
              "Sheet1!A4\ts\tinline\n"
              "Sheet1!B4\tn\t45415.5\n"
              "Sheet1!C4\ts\t1x\n"
              "Sheet1!D4\te\t#DIV/0!\n"
              "Sheet1!E4\te\t#DIV/0!\n"
              "Sheet1!F4\tb\tTRUE\n"
              "Sheet1!G4\ts\t\n"
              "Sheet1!A5\tn\t3\n"
              "Sheet1!B5\tn\t2\n");
    // C4 carries a formula. B4's date is a plain value.
    EXPECT_TRUE(ws.isFormula(4, 3));
    EXPECT_FALSE(ws.isFormula(4, 2));
    // A formula showing "" is not blank to Excel's End(xlUp).
    EXPECT_EQ(ws.lastRowInColumn(7), 4);
}

// Indexes, booleans and numbers are schema values: white space around them does not
// count, so the file is read, not refused, and means what openpyxl reads.
TEST(XlsxRead, ValuesWithSurroundingSpace) {
    TANDOREL_REQUIRE_PY("openpyxl");
    TempDir dir;
    // r=" 2 " is read as row 2. Index " 1 " picks "one". The booleans with a newline or a leading
    // space still parse, and "\t2.5 " gives 2.5.
    auto parts = minimalParts(
        "<sheetData><row r=\" 2 \">"
        "<c r=\"A2\" t=\"s\"><v> 1 </v></c>"
        "<c r=\"B2\" t=\"b\"><v>\n1\n</v></c>"
        "<c r=\"C2\" t=\"b\"><v> 0</v></c>"
        "<c r=\"D2\"><v>\t2.5 </v></c>"
        "</row></sheetData>");
    parts["xl/sharedStrings.xml"] =
        "<sst xmlns=\"" + kMain + "\"><si><t>zero</t></si><si><t>one</t></si></sst>";
    // openpyxl finds the table by its content type.
    std::string& types = parts["[Content_Types].xml"];
    // The Override is inserted just before the closing </Types>.
    types.insert(types.find("</Types>"),
                 "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
    fs::path file = dir / "hand.xlsx";
    test::writePackage(file, parts);
    auto book = openWorkbook(file);
    EXPECT_EQ(dumpOf(*book),
              "Sheet1!A2\ts\tone\n"
              "Sheet1!B2\tb\tTRUE\n"
              "Sheet1!C2\tb\tFALSE\n"
              "Sheet1!D2\tn\t2.5\n");
    // Beyond the listing, the whole dump must match openpyxl's reading of the same file.
    EXPECT_EQ(test::engineDump(*book), test::openpyxlDump(file));
}

// Inline texts get their pool ids a row at a time; equal texts share one id wherever
// they stand, and a row of texts too large to hold back is resolved as it goes.
TEST(XlsxRead, InlineTextsShareIdsWithEqualTexts) {
    TempDir dir;
    // Varied letters: a run of one letter would compress like a zip bomb and be refused.
    std::string big;
    // A 32-bit linear congruential step that wraps at 2^32 picks each of the 700000 letters from
    // bits 16 and up. The text therefore varies and stays under the compression-ratio limit.
    for (uint32_t i = 0, v = 1; i < 700000; ++i, v = v * 1103515245 + 12345)
        big.push_back(static_cast<char>('a' + (v >> 16) % 26));
    // Builds one inline-string cell at ref holding t.
    auto is = [](const std::string& ref, const std::string& t) {
        return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
    };
    // The dimension declares A1:E3, but row 3 has no cells.
    auto parts = minimalParts(
        "<dimension ref=\"A1:E3\"/><sheetData><row r=\"1\">" + is("A1", "甲") + is("B1", "乙") +
        is("C1", "甲") + "</row><row r=\"2\">" + is("A2", "乙") + is("B2", big) +
        is("C2", big + "y") + is("D2", big) + is("E2", "甲") + "</row></sheetData>");
    auto book = readParts(dir, parts);
    const Worksheet& ws = book->sheet(0);
    EXPECT_EQ(ws.text(1, 1), "甲");
    EXPECT_EQ(ws.text(1, 2), "乙");
    // big + "y" differs from big only in its last character.
    EXPECT_EQ(ws.text(2, 3), big + "y");
    EXPECT_EQ(ws.text(2, 4), big);
    // Reads the cell's text-pool id, not its characters, so equal ids mean a shared entry.
    auto id = [&](int r, int c) { return ws.find(r, c)->text; };
    EXPECT_EQ(id(1, 1), id(1, 3));
    // Equal texts share an id across rows: A1, C1 and E2 all hold 甲.
    EXPECT_EQ(id(1, 1), id(2, 5));
    EXPECT_EQ(id(1, 2), id(2, 1));
    // B2 and D2 in the large row are resolved as it goes, yet they still share one id.
    EXPECT_EQ(id(2, 2), id(2, 4));
    EXPECT_NE(id(2, 2), id(2, 3));
    // The used range comes from the cells present, A1:E2, not from the declared dimension A1:E3.
    EXPECT_EQ(ws.usedRange(), (Range{1, 1, 2, 5}));
}

TEST(XlsxRead, HandMadePackageQuirks) {
    TempDir dir;
    // The sheet also has a top-level pageSetup and a second pageSetup nested in a customSheetView,
    // plus merges meant to overlap.
    auto parts = minimalParts(
        "<sheetViews><sheetView showGridLines=\"0\"/></sheetViews>"
        "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row></sheetData>"
        "<mergeCells><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"B2:C3\"/><mergeCell ref=\"D1:D1\"/>"
        "<mergeCell ref=\"F7:G8\"/><mergeCell ref=\"E5:F6\"/><mergeCell ref=\"A3:A4\"/>"
        "<mergeCell ref=\"E1:E10\"/><mergeCell ref=\"C1:D2\"/></mergeCells>"
        "<pageSetup orientation=\"landscape\" paperSize=\"8\"/>"
        "<customSheetViews><customSheetView guid=\"{0}\"><pageSetup orientation=\"portrait\" "
        "paperSize=\"1\"/></customSheetView></customSheetViews>");
    // Prefixed elements, an absolute relationship target, a palette of our own, and a
    // markup-compatibility block whose fallback counts.
    parts["xl/_rels/workbook.xml.rels"] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/styles\" Target=\"styles.xml\"/></Relationships>";
    // The styles carry an x: prefix. The mc block's Choice requires "zz", which the test expects
    // to be passed over for the Fallback font. xf 1 pairs that font with built-in number format 3.
    parts["xl/styles.xml"] =
        "<x:styleSheet xmlns:x=\"" + kMain +
        "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<x:fonts><x:font><x:sz val=\"10\"/><x:name val=\"Arial\"/></x:font>"
        "<mc:AlternateContent><mc:Choice Requires=\"zz\"><x:font><x:name val=\"Wrong\"/></x:font>"
        "</mc:Choice><mc:Fallback><x:font><x:b/><x:sz val=\"14\"/><x:name val=\"黑体\"/>"
        "<x:color indexed=\"8\"/></x:font></mc:Fallback></mc:AlternateContent></x:fonts>"
        "<x:fills><x:fill><x:patternFill/></x:fill></x:fills><x:borders><x:border/></x:borders>"
        "<x:cellXfs><x:xf fontId=\"0\"/><x:xf fontId=\"1\" numFmtId=\"3\"/></x:cellXfs>"
        "<x:colors><x:indexedColors>" +
        [] {
            // A 64-entry palette with only index 8 set to 123456 and every other entry black. Font
            // colour indexed 8 must resolve through it.
            std::string s;
            for (int i = 0; i < 64; ++i)
                s += i == 8 ? "<x:rgbColor rgb=\"FF123456\"/>" : "<x:rgbColor rgb=\"FF000000\"/>";
            return s;
        }() +
        "</x:indexedColors></x:colors></x:styleSheet>";
    auto book = readParts(dir, parts);
    const Worksheet& ws = book->sheet(0);
    const Style& s = ws.style(1, 1);
    EXPECT_EQ(s.font.name, "黑体");
    EXPECT_TRUE(s.font.bold);
    EXPECT_EQ(s.font.size, 14);
    EXPECT_EQ(s.font.color, 0x123456u);
    // Built-in format 3 resolves to #,##0 even though styles.xml declares no numFmts.
    EXPECT_EQ(s.numFmt, "#,##0");
    // Style 0 takes font 0, Arial 10, as the pool's default.
    EXPECT_EQ(book->styles().get(0).font.name, "Arial");
    EXPECT_FALSE(ws.showGridlines);
    // Overlapping merges make Excel repair the file; the first (by row) stands, one-cell
    // ones go.
    EXPECT_EQ(ws.merges(),
              (std::vector<Range>{
                  {1, 1, 2, 2}, {1, 5, 10, 5}, {1, 3, 2, 4}, {3, 1, 4, 1}, {7, 6, 8, 7}}));
    // The pageSetup inside customSheetView is ignored, so the top-level landscape and paper size 8
    // are what is read.
    EXPECT_EQ(ws.pageSetup.orientation, Orientation::Landscape);
    EXPECT_EQ(ws.pageSetup.paperSize, 8);
}

TEST(XlsxRead, NamesFollowSheetPositionsPastChartSheets) {
    TempDir dir;
    auto parts = minimalParts("<sheetData/>");
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The workbook lists three sheets with a chart sheet in the middle, sets date1904 and
    // activeTab 2, and defines names whose localSheetId counts positions in this list.
    parts["xl/workbook.xml"] =
        "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + rel +
        "\"><workbookPr date1904=\"1\"/><bookViews><workbookView activeTab=\"2\"/></bookViews>"
        "<sheets><sheet name=\"A\" r:id=\"rId1\"/><sheet name=\"Chart\" r:id=\"rId3\"/>"
        "<sheet name=\"It's\" r:id=\"rId2\"/></sheets><definedNames>"
        "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"2\">'It''s'!$C:$D,'It''s'!$3:$4"
        "</definedName>"
        "<definedName name=\"_xlnm.Print_Area\" "
        "localSheetId=\"0\">A!$B$2:$E$9,A!$G$1:$H$2</definedName>"
        "<definedName name=\"_xlnm.Print_Area\">'It''s'!$A:$C</definedName>"
        "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">A!$A$1:$B$2"
        "</definedName></definedNames></workbook>";
    parts["xl/_rels/workbook.xml.rels"] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel +
        "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"" +
        rel +
        "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"" +
        rel +
        "/chartsheet\" Target=\"chartsheets/c.xml\"/>"
        "</Relationships>";
    // The second worksheet reuses the first one's content.
    parts["xl/worksheets/sheet2.xml"] = parts["xl/worksheets/sheet1.xml"];
    auto book = readParts(dir, parts);
    // The chart sheet is dropped, leaving two worksheets.
    ASSERT_EQ(book->sheetCount(), 2);
    EXPECT_EQ(book->sheet(1).name(), "It's");
    // activeTab 2 is the third listed entry, It's, which is worksheet index 1 once the chart sheet
    // is gone.
    EXPECT_EQ(book->activeSheet, 1);
    EXPECT_TRUE(book->date1904);
    const PageSetup& a = book->sheet(0).pageSetup;
    // A's print area names two ranges. Only the first, $B$2:$E$9 = {2, 2, 9, 5}, is kept, and the
    // hidden _FilterDatabase name does not become the print area.
    EXPECT_EQ(a.printArea, (Range{2, 2, 9, 5}));
    EXPECT_FALSE(a.printTitleRows);
    const PageSetup& b = book->sheet(1).pageSetup;
    // localSheetId 2 lands on It's, with its doubled quote undone. Columns C:D give (3, 4), and
    // rows 3:4 give (3, 4).
    EXPECT_EQ(b.printTitleCols, std::make_pair(3, 4));
    EXPECT_EQ(b.printTitleRows, std::make_pair(3, 4));
    // The Print_Area without localSheetId is applied through the sheet name in its reference.
    // Whole columns A:C span rows 1 to kMaxRows.
    EXPECT_EQ(b.printArea, (Range{1, 1, kMaxRows, 3}));
}

}  // namespace
}  // namespace tandorel::sheet
