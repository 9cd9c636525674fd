// Our reader over files written by xlwt: values and types, formats, styles, merges, sizes,
// page setup, long shared strings across CONTINUE records, the 65,536-row limit; and
// hand-made streams for what xlwt cannot write (encryption, truncation).
#include <gtest/gtest.h>

#include <fstream>

#include "sheet/io.h"
#include "sheet/ole2/compound_file.h"
#include "sheet/xls_support.h"

namespace {

namespace fs = std::filesystem;
using namespace tandorel;

// Runs the Python body between creating a UTF-8 xlwt workbook and saving it to the path passed as
// sys.argv[1], then opens the saved file with our reader; a script that exits non-zero throws with
// its captured output, so the test stops with xlwt's own message.
std::unique_ptr<sheet::Workbook> writeWithXlwt(const std::string& body, const fs::path& file) {
    std::string script = "import sys, xlwt, datetime\nwb = xlwt.Workbook(encoding='utf-8')\n" +
                         body + "\nwb.save(sys.argv[1])\n";
    auto r = test::runPython(script, {file.string()});
    if (r.exitCode != 0) throw std::runtime_error(r.out);
    return sheet::openWorkbook(file);
}

TEST(XlsRead, XlwtValuesTypesAndFormats) {
    TANDOREL_REQUIRE_PY("xlwt");
    test::TempDir dir;
    // xlwt addresses cells from 0 while our Worksheet counts from 1, so xlwt's (0, 0) is checked
    // below as (1, 1).
    auto book = writeWithXlwt(R"PY(
ws = wb.add_sheet('预盘单')
ws.write(0, 0, '商品编码')
ws.write(0, 1, 12.75)
ws.write(0, 2, -7)
ws.write(0, 3, 123456789012)
ws.write(0, 4, True)
ws.write(0, 5, xlwt.Formula('1/0'))
ws.write(1, 0, datetime.date(2024, 5, 3), xlwt.easyxf(num_format_str='yyyy-mm-dd'))
ws.write(1, 1, 0.5, xlwt.easyxf(num_format_str='0.00%'))
ws.write(1, 2, '00123', xlwt.easyxf(num_format_str='@'))
ws.write(1, 3, 'x' * 300 + '中')
ws2 = wb.add_sheet('Sheet2')
ws2.write(3, 2, 'second')
)PY",
                              dir / "v.xls");
    ASSERT_EQ(book->sheetCount(), 2);
    const sheet::Worksheet& ws = book->sheet(0);
    EXPECT_EQ(ws.name(), "预盘单");
    EXPECT_EQ(ws.value(1, 1), sheet::Value::str("商品编码"));
    EXPECT_EQ(ws.value(1, 2), sheet::Value::num(12.75));
    EXPECT_EQ(ws.value(1, 3), sheet::Value::num(-7));
    EXPECT_EQ(ws.value(1, 4), sheet::Value::num(123456789012));
    EXPECT_EQ(ws.value(1, 5), sheet::Value::boolean_(true));
    EXPECT_TRUE(ws.isFormula(1, 6));  // xlwt leaves the cached result at 0
    // In the 1900 date system 2024-01-01 is serial 45292; adding 31 + 29 + 31 + 30 days reaches
    // May 1 (45413), and two more days give 45415.
    EXPECT_EQ(ws.value(2, 1), sheet::Value::num(45415));
    EXPECT_EQ(ws.style(2, 1).numFmt, "yyyy-mm-dd");
    EXPECT_EQ(ws.style(2, 2).numFmt, "0.00%");
    EXPECT_EQ(ws.value(2, 3), sheet::Value::str("00123"));
    EXPECT_EQ(ws.style(2, 3).numFmt, "@");
    EXPECT_EQ(ws.text(2, 4), std::string(300, 'x') + "中");
    EXPECT_EQ(book->sheet(1).value(4, 3), sheet::Value::str("second"));
    EXPECT_FALSE(book->date1904);
}

TEST(XlsRead, XlwtStylesMergesAndSizes) {
    TANDOREL_REQUIRE_PY("xlwt");
    test::TempDir dir;
    auto book = writeWithXlwt(R"PY(
ws = wb.add_sheet('S')
st = xlwt.easyxf('font: name Arial, bold on, italic on, height 280, colour red;'
                 'pattern: pattern solid, fore_colour light_yellow;'
                 'borders: left thin, right medium, top dashed, bottom double, left_colour blue;'
                 'align: horiz center, vert top, wrap on')
ws.write(0, 0, 'head', st)
ws.write_merge(2, 3, 1, 4, 'merged')
ws.col(0).width = 3331
ws.row(5).height_mismatch = True
ws.row(5).height = 600
ws.write(5, 0, 'tall')
ws.show_grid = False
ws.portrait = False
ws.fit_num_pages = 1
ws.fit_width_to_pages = 1
ws.fit_height_to_pages = 0
ws.left_margin = 0.25
ws.print_centered_horz = True
ws.header_str = b'&CStock &D'
ws.footer_str = b'&P'
)PY",
                              dir / "s.xls");
    const sheet::Worksheet& ws = book->sheet(0);
    const sheet::Style& st = ws.style(1, 1);
    EXPECT_EQ(st.font.name, "Arial");
    EXPECT_TRUE(st.font.bold);
    EXPECT_TRUE(st.font.italic);
    // xlwt font heights are in twentieths of a point, so height 280 gives 14 points.
    EXPECT_EQ(st.font.size, 14);
    EXPECT_EQ(st.font.color, 0xFF0000u);
    EXPECT_EQ(st.fill, sheet::Fill::solidColor(0xFFFF99));
    EXPECT_EQ(st.left, (sheet::Border{sheet::BorderStyle::Thin, 0x0000FF}));
    EXPECT_EQ(st.right.style, sheet::BorderStyle::Medium);
    EXPECT_EQ(st.top.style, sheet::BorderStyle::Dashed);
    EXPECT_EQ(st.bottom.style, sheet::BorderStyle::Double);
    EXPECT_EQ(st.hAlign, sheet::HAlign::Center);
    EXPECT_EQ(st.vAlign, sheet::VAlign::Top);
    EXPECT_TRUE(st.wrap);
    ASSERT_EQ(ws.merges().size(), 1u);
    // write_merge takes 0-based first row, last row, first column, last column (2, 3, 1, 4); Range
    // is 1-based first row, first column, last row, last column, so it reads {3, 2, 4, 5}.
    EXPECT_EQ(ws.merges()[0], (sheet::Range{3, 2, 4, 5}));
    EXPECT_EQ(ws.columnWidth(1), 12.3);  // 3331/256 less the 5-pixel padding
    // Row heights are twentieths of a point as well, so 600 becomes 30 points; height_mismatch is
    // what makes the row count as custom.
    EXPECT_EQ(ws.rowInfo(6).height, 30.0);
    EXPECT_TRUE(ws.rowInfo(6).customHeight);
    EXPECT_FALSE(ws.showGridlines);
    const sheet::PageSetup& ps = ws.pageSetup;
    EXPECT_EQ(ps.orientation, sheet::Orientation::Landscape);
    EXPECT_TRUE(ps.fitToPage);
    EXPECT_EQ(ps.fitWidth, 1);
    EXPECT_EQ(ps.fitHeight, 0);
    EXPECT_EQ(ps.marginLeft, 0.25);
    EXPECT_TRUE(ps.centerHorizontally);
    EXPECT_EQ(ps.header, "&CStock &D");
    EXPECT_EQ(ps.footer, "&P");
}

// xlwt splits its shared strings across CONTINUE records, also inside a string; the big
// sheet reaches the last BIFF8 row and, at 9 MB, needs DIFAT sectors in its container.
TEST(XlsRead, XlwtLongStringsAndTheLastRow) {
    TANDOREL_REQUIRE_PY("xlwt");
    test::TempDir dir;
    auto book = writeWithXlwt(R"PY(
ws = wb.add_sheet('S')
for i in range(2000):
    ws.write(i, 0, '%d 长文本 ' % i + 'ab中' * (i % 50))
ws.write(0, 1, '字' * 20000)
big = wb.add_sheet('Big')
for r in range(65536):
    for c in range(9):
        big.write(r, c, 'r%dc%d' % (r % 7, c))
)PY",
                              dir / "l.xls");
    // A compound file header holds 109 FAT sector numbers, and each 512-byte FAT sector maps 128
    // sectors of 512 bytes, so a file beyond 109 × 128 × 512 = 7,143,424 bytes needs DIFAT
    // sectors.
    EXPECT_GT(fs::file_size(dir / "l.xls"), 109u * 128 * 512);
    const sheet::Worksheet& ws = book->sheet(0);
    for (int i : {0, 1, 49, 777, 1999}) {
        std::string want = std::to_string(i) + " 长文本 ";
        for (int k = 0; k < i % 50; ++k) want += "ab中";
        // Text row i sits in 1-based row i + 1, column 1; the samples cover 0, 1 and 49 repeats of
        // the tail and rows far into the shared string table.
        EXPECT_EQ(ws.text(i + 1, 1), want) << i;
    }
    std::string wide;
    for (int k = 0; k < 20000; ++k) wide += "字";
    // 20,000 characters stored as 16-bit text take 40,000 bytes, more than one BIFF8 record body
    // can hold, so this single string has to be continued across records.
    EXPECT_EQ(ws.text(1, 2), wide);
    const sheet::Worksheet& big = book->sheet(1);
    EXPECT_EQ(big.lastRow(), 65536);
    EXPECT_EQ(big.text(65536, 9), "r1c8");  // 65535 % 7 == 1
    // 65,536 rows × 9 columns = 589,824 cells, every one of them text.
    EXPECT_EQ(big.cellCount(), 65536u * 9);
}

// A BIFF8 stream from records, wrapped in our container (the container is not under test).
std::string containerWith(const std::string& stream) {
    // Zero bytes pad the stream to at least 4096 bytes, the compound-file size from which a stream
    // is kept in ordinary sectors instead of the mini stream; the reader has to ignore the zeros
    // after the last EOF.
    std::string padded = stream;
    padded.resize(std::max<size_t>(padded.size(), 4096), '\0');
    return sheet::ole2::writeCompoundFile({{u"Workbook", padded}});
}

// The record is a 16-bit code and a 16-bit body length, both little-endian, followed by the body;
// only 16 bits of the length are kept, so the bodies built here stay under 65536 bytes.
std::string record(uint16_t code, const std::string& body) {
    std::string r;
    r += static_cast<char>(code & 0xFF);
    r += static_cast<char>(code >> 8);
    r += static_cast<char>(body.size() & 0xFF);
    r += static_cast<char>(body.size() >> 8);
    return r + body;
}

// BIFF5 keeps 8-bit text in the workbook's code page; without a CODEPAGE record Excel
// assumes Windows-1252. (No BIFF5 file with a Chinese code page exists in the corpus.)
TEST(XlsRead, Biff5TextFollowsTheCodePage) {
    const std::string bof5 =
        record(0x0809, std::string("\x00\x05\x05\x00", 4) + std::string(4, '\0'));
    const std::string eof = record(0x000A, "");
    auto book5 = [&](const std::string& codepage, const std::string& name, const std::string& text,
                     const std::string& names = "") {
        // The sheet's BOF is the globals BOF with its two type bytes replaced (they follow the
        // 4-byte header and the 2-byte version), so the second substream reads as a worksheet.
        std::string sheetBof = bof5.substr(0, 6) + std::string("\x10\x00", 2) + bof5.substr(8);
        std::string globalsWithoutSheet = bof5 + codepage;
        // BOUNDSHEET: offset, visible worksheet, name with an 8-bit count.
        std::string bound = record(0x0085, std::string(4, '\0') + std::string(2, '\0') +
                                               static_cast<char>(name.size()) + name);
        // BOUNDSHEET holds the absolute stream offset of the sheet's BOF, which comes after the
        // globals BOF, CODEPAGE, this record, any NAME records and EOF; with no code page and the
        // name "Sheet1" that is 12 + 17 + 0 + 4 = 33.
        size_t sheetAt = globalsWithoutSheet.size() + bound.size() + names.size() + eof.size();
        // The offset goes little-endian into the four body bytes right after the record header.
        for (int i = 0; i < 4; ++i) bound[4 + i] = static_cast<char>((sheetAt >> (8 * i)) & 0xFF);
        // LABEL has zero row, column and XF, so the text lands in cell (1, 1); a 16-bit length
        // comes before the 8-bit characters.
        std::string label =
            record(0x0204, std::string(6, '\0') + static_cast<char>(text.size()) + '\0' + text);
        std::string stream = globalsWithoutSheet + bound + names + eof + sheetBof + label + eof;
        stream.resize(std::max<size_t>(stream.size(), 4096), '\0');
        // BIFF5 workbooks keep their stream under the name "Book", not "Workbook" as containerWith
        // uses for BIFF8.
        return sheet::readXlsBytes(sheet::ole2::writeCompoundFile({{u"Book", stream}}), "b5.xls");
    };
    // This CODEPAGE record's page number makes the 8-bit name and text bytes below decode to the
    // Chinese strings the expectations give.
    const std::string cp936 = record(0x0042, std::string("\xA8\x03", 2));
    auto gbk = book5(cp936, "\xC5\xCC\xB5\xE3", "\xC9\xCC\xC6\xB7\xB1\xE0\xC2\xEB");
    EXPECT_EQ(gbk->sheet(0).name(), "盘点");
    EXPECT_EQ(gbk->sheet(0).text(1, 1), "商品编码");
    auto none = book5("", "Sheet1", "\x80 \xE9");
    EXPECT_EQ(none->sheet(0).text(1, 1), "€ é");
    // A built-in Print_Area name (0x06) on sheet 1: BIFF5's 20-byte area token, A1:D10.
    std::string area = std::string("\x3B\xFF\xFF", 3) + std::string(8, '\0') +
                       std::string("\x00\x00\x00\x00\x00\x00\x09\x00\x00\x03", 10);
    std::string name = std::string("\x20\x00\x00\x01", 4) + static_cast<char>(area.size()) +
                       std::string("\x00\x00\x00\x01\x00", 5) + std::string(4, '\0') + '\x06' +
                       area;
    // The NAME record sits between BOUNDSHEET and EOF, and the sheet offset computed in book5
    // counts its size.
    auto named = book5("", "Sheet1", "x", record(0x0018, name));
    ASSERT_TRUE(named->sheet(0).pageSetup.printArea.has_value());
    EXPECT_EQ(*named->sheet(0).pageSetup.printArea, (sheet::Range{1, 1, 10, 4}));
}

// BIFF2-4 files are one stream; a writer may put XF records after the first cells.
TEST(XlsRead, Biff4StylesDefinedAfterTheFirstCells) {
    // NUMBER stores the row in the low byte only (so rows stay under 256), with column 0 and XF 0,
    // followed by the double's raw host bytes; these match the file's little-endian IEEE layout on
    // little-endian machines.
    auto number = [](int row, double v) {
        std::string body(6, '\0');
        body[0] = static_cast<char>(row);
        body.append(reinterpret_cast<const char*>(&v), 8);
        return record(0x0203, body);
    };
    // XF (BIFF4): font 0, format 0, locked, centred.
    const std::string xf =
        record(0x0443, std::string("\x00\x00\x01\x00\x02\x00", 6) + std::string(6, '\0'));
    // Both NUMBER records use XF 0, and the first one comes before the only XF record, so the
    // reader must accept a cell whose XF is not yet defined; the stream is passed bare, with no
    // compound file around it.
    const std::string stream = record(0x0409, std::string("\x00\x00\x10\x00", 4)) + number(0, 1.5) +
                               xf + number(1, 2.5) + record(0x000A, "");
    auto book = sheet::readXlsBytes(stream, "b4.xls");
    const sheet::Worksheet& ws = book->sheet(0);
    EXPECT_EQ(ws.value(1, 1), sheet::Value::num(1.5));
    EXPECT_EQ(ws.value(2, 1), sheet::Value::num(2.5));
    EXPECT_EQ(ws.style(2, 1).hAlign, sheet::HAlign::Center);
}

TEST(XlsRead, DamagedStreamsAreRefused) {
    const std::string bof =
        record(0x0809, std::string("\x00\x06\x05\x00", 4) + std::string(12, '\0'));
    const std::string eof = record(0x000A, "");
    struct Case {
        const char* what;
        std::string bytes;
        const char* words;
    };
    // FILEPASS in the globals marks encryption; the truncation case declares a body longer than
    // everything after its header, padding included; the BOUNDSHEET case points far past the
    // stream; the last case cuts the compound file itself to 700 bytes.
    const Case cases[] = {
        {"encrypted", containerWith(bof + record(0x002F, std::string(54, '\x01')) + eof),
         "文件已加密"},
        {"record past the end", containerWith(bof + std::string("\xFC\x00\xFF\x7F", 4)), "截断"},
        {"no worksheet", containerWith(bof + eof), "没有工作表"},
        {"sheet offset outside",
         containerWith(bof + record(0x0085, std::string("\xFF\xFF\xFF\x00\x00\x00\x01\x00S", 9)) +
                       eof),
         "超出"},
        {"not a workbook stream", containerWith(record(0x0001, "")), "Excel 文件头"},
        {"truncated container", containerWith(bof + eof).substr(0, 700), "超出文件范围"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // A call that returns normally counts as a failure, and an exception of any other type
            // escapes and fails the test too.
            sheet::readXlsBytes(c.bytes, "坏.xls");
            ADD_FAILURE() << "read without complaint";
        } catch (const sheet::FileError& e) {
            EXPECT_EQ(e.file(), fs::path("坏.xls"));
            EXPECT_NE(e.reason().find(c.words), std::string::npos) << e.reason();
        }
    }
}

}  // namespace
