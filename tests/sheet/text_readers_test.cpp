// Exports that are web pages, Excel 2003 XML or delimited text under an .xls name: read
// by content with the values Excel shows for them (expectations worked out by hand from
// the bytes and checked against Excel's documented entry rules).
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "sheet/display.h"
#include "sheet/io.h"
#include "sheet/values.h"
#include "support/python.h"

namespace {

namespace fs = std::filesystem;
using namespace tandorel;
using sheet::CellType;

// Writes the bytes into a fresh temporary folder under the given name, .xls by default, and opens
// the file there, so the reader has to tell the format from the content. The name goes through
// char8_t so its UTF-8 bytes reach the path unchanged.
std::unique_ptr<sheet::Workbook> readAs(const std::string& bytes,
                                        const std::string& name = "导出.xls") {
    test::TempDir dir;
    const fs::path file = dir.path() / fs::path(reinterpret_cast<const char8_t*>(name.c_str()));
    std::ofstream(file, std::ios::binary) << bytes;
    return sheet::openWorkbook(file);
}

// Returns the reason of the FileError a read raises. When the read succeeds it returns a sentence
// no test looks for, so the search for the expected words fails. Exceptions of other types pass
// through.
std::string refusal(const std::string& bytes) {
    try {
        readAs(bytes);
    } catch (const sheet::FileError& e) {
        return e.reason();
    }
    return "read without complaint";
}

// Every stored value as "A1 n:12", one a line; "m:A1:B2" lines for merges.
std::string dump(const sheet::Worksheet& ws) {
    std::string out;
    // Visits the stored cells and skips those whose value is empty. Merges follow in the sheet's
    // own order, so a test can compare a whole sheet as one string.
    ws.forEachCell([&](int row, const sheet::Cell& c) {
        const sheet::Value v = ws.value(row, c.col);
        std::string shown;
        switch (v.type) {
            case CellType::Empty:
                return;
            case CellType::Number:
                shown = "n:" + sheet::plainNumber(v.number);
                break;
            case CellType::Text:
                shown = "s:" + v.text;
                break;
            case CellType::Boolean:
                shown = v.boolean ? "b:TRUE" : "b:FALSE";
                break;
            case CellType::Error:
                shown = "e:" + std::string(sheet::errorText(v.error));
                break;
        }
        out += sheet::cellName(row, c.col) + " " + shown + "\n";
    });
    for (const sheet::Range& m : ws.merges()) out += "m:" + sheet::rangeName(m) + "\n";
    return out;
}

// ---- web pages ---------------------------------------------------------------

std::string page(const std::string& head, const std::string& body) {
    // Wraps head and body in a minimal page that declares no encoding, so each test decides
    // whether a charset appears.
    return "<html><head>" + head + "</head><body>" + body + "</body></html>";
}

TEST(HtmlExport, CharsetFromBomMetaOrContent) {
    // 货号 / 可乐 in GB18030.
    const std::string gbTable =
        "<table><tr><td>\xBB\xF5\xBA\xC5</td><td>\xBF\xC9\xC0\xD6</td></tr></table>";
    const std::string utf8Table = "<table><tr><td>货号</td><td>可乐</td></tr></table>";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"meta http-equiv gb2312",
         page("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", gbTable)},
        {"meta charset GBK", page("<meta charset='GBK'>", gbTable)},
        {"no declaration, GB18030 bytes", page("", gbTable)},
        {"no declaration, UTF-8 bytes", page("", utf8Table)},
        {"meta utf-8", page("<meta charset=\"utf-8\">", utf8Table)},
        // A BOM outranks the meta tag, as in browsers.
        {"UTF-8 BOM over a gb2312 meta", "\xEF\xBB\xBF" + page("<meta charset=gb2312>", utf8Table)},
    };
    // Every way of finding the encoding must give the same two cells.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto book = readAs(c.bytes);
        EXPECT_EQ(dump(book->sheet(0)), "A1 s:货号\nB1 s:可乐\n");
    }
}

TEST(HtmlExport, SpansArePlacedAndMergedAsExcelLaysThemOut) {
    // A rowspan in the first column pushes the next rows' cells right; a colspan takes
    // the columns after it; a cell below a two-row span skips the covered column.
    const std::string table = R"(<table>
      <tr><td rowspan=3>A</td><td colspan=2>B</td><td>C</td></tr>
      <tr><td>D</td><td rowspan=2>E</td><td>F</td></tr>
      <tr><td>G</td><td>H</td></tr>
      <tr><td colspan="0">I</td><td rowspan=9>J</td><td>K</td></tr>
    </table>)";
    auto book = readAs(page("", table));
    // Row 4's rowspan of 9 ends with the table; colspan 0 counts as 1.
    EXPECT_EQ(dump(book->sheet(0)),
              "A1 s:A\nB1 s:B\nD1 s:C\n"
              "B2 s:D\nC2 s:E\nD2 s:F\n"
              "B3 s:G\nD3 s:H\n"
              "A4 s:I\nB4 s:J\nC4 s:K\n"
              "m:A1:A3\nm:B1:C1\nm:C2:C3\n");

    // Excel's own pages mark spans that only let text run on: placed, not merged.
    book = readAs(page(
        "", "<table><tr><td colspan=2 style='mso-ignore:colspan'>x</td><td>y</td></tr></table>"));
    // The ignored colspan still takes column B, so y lands in C1, but no merge is made.
    EXPECT_EQ(dump(book->sheet(0)), "A1 s:x\nC1 s:y\n");
}

TEST(HtmlExport, ValuesAsExcelTakesThem) {
    // The class code makes its cells text. The td.money rule unescapes to the format #,##0.00 and
    // applies to a cell listing money among its classes.
    const std::string head =
        "<style>.code{mso-number-format:\"\\@\";} td.money "
        "{mso-number-format:\"\\#\\,\\#\\#0\\.00\"}"
        "</style>";
    const std::string table = R"(<table>
      <tr><td>00123</td><td class=code>00123</td><td> 1,234 </td><td>12%</td></tr>
      <tr><td>6901234567890123456</td><td>1/2</td><td>2024-05-03</td><td>true</td></tr>
      <tr><td>#N/A</td><td>'0123</td><td>&nbsp;</td><td>a&nbsp;b</td></tr>
      <tr><td x:str>007</td><td x:num="3.14159">3.14</td><td class="x money">1234.5</td><td>-</td></tr>
      <tr><td style='mso-number-format:"\@"'>42</td><td>  two
          words <br>  next line </td><td>1.5E3</td><td>1,23</td></tr>
    </table>)";
    auto book = readAs(page(head, table));
    const sheet::Worksheet& ws = book->sheet(0);
    // Row 1 drops leading zeros unless the cell is text, trims the blanks and reads the thousands
    // separator, and turns 12% into 0.12. In row 4, x:str keeps 007 as text and the x:num value
    // outranks the shown 3.14. In row 5, an inline text format keeps 42 as text, runs of blanks
    // collapse to one, <br> gives a line break, 1.5E3 becomes 1500, and 1,23 is no valid grouping,
    // so it stays text.
    EXPECT_EQ(dump(ws),
              "A1 n:123\nB1 s:00123\nC1 n:1234\nD1 n:0.12\n"
              // Digits past the fifteenth become zeros; dates stay text.
              "A2 n:6901234567890120000\nB2 s:1/2\nC2 s:2024-05-03\nD2 b:TRUE\n"
              // An apostrophe in a page is part of its text; a no-break space alone is empty.
              "A3 e:#N/A\nB3 s:'0123\nD3 s:a\xC2\xA0"
              "b\n"
              "A4 s:007\nB4 n:3.14159\nC4 n:1234.5\nD4 s:-\n"
              "A5 s:42\nB5 s:two words\nnext line\nC5 n:1500\nD5 s:1,23\n");
    // The class money gives C4 the format from the style sheet.
    EXPECT_EQ(ws.style(4, 3).numFmt, "#,##0.00");
    EXPECT_EQ(ws.style(1, 3).numFmt, "#,##0");  // typed with a thousands separator
}

TEST(HtmlExport, TitlesTablesAndNestedTablesStackOnOneSheet) {
    const std::string body = R"(<h2>盘点差异报表</h2>
      <table><caption>第一表</caption><tr><td>1</td><td>x</td></tr></table>
      <p>备注：<b>全部</b>商品</p>
      <table><tr><td>in<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table></td><td>2</td></tr></table>
      <script>document.write("<table><tr><td>no</td></tr></table>")</script>)";
    // The sheet takes the file name without its extension, and the page title appears nowhere.
    auto book = readAs(page("<title>不显示</title>", body), "盘点报表-盘点差异.xls");
    EXPECT_EQ(book->sheet(0).name(), "盘点报表-盘点差异");
    // The heading, the caption and the paragraph each take a row of their own, and inline tags
    // join into one text. The nested table collapses into its outer cell, its cells joined by a
    // blank and its rows by line breaks. The script's table is not read.
    EXPECT_EQ(dump(book->sheet(0)),
              "A1 s:盘点差异报表\nA2 s:第一表\nA3 n:1\nB3 s:x\nA4 s:备注：全部商品\n"
              "A5 s:in\na b\nc\nB5 n:2\n");
}

TEST(HtmlExport, PagesWithoutTablesAndOversizedTablesAreRefused) {
    // A page without any table is refused with a reason naming web pages.
    EXPECT_NE(refusal(page("", "<p>登录超时，请重新登录</p>")).find("网页（HTML）"),
              std::string::npos);
    std::string wide = "<table><tr>";
    // 18 cells of 1000 columns need 18000 columns, more than the 16384 a sheet has.
    for (int i = 0; i < 18; ++i) wide += "<td colspan=1000>x</td>";
    EXPECT_NE(refusal(wide + "</tr></table>").find("16384 列"), std::string::npos);
}

TEST(HtmlExport, AnOverlongCellIsCutBetweenCharacters) {
    std::string huge;
    for (int i = 0; i < 400000; ++i) huge += "汉";  // 1.2 MB of three-byte characters
    auto book = readAs(page("", "<table><tr><td>" + huge + "</td><td>next</td></tr></table>"));
    const std::string_view kept = book->sheet(0).text(1, 1);
    // 1 MiB is 1048576 bytes. 349525 whole characters make 1048575 bytes, and the character that
    // crosses the limit is kept too, for 1048578.
    EXPECT_EQ(kept.size(), (1u << 20) / 3 * 3 + 3);  // the character that reaches 1 MB is whole
    EXPECT_EQ(kept.substr(kept.size() - 3), "汉");
    // The cut leaves the next cell of the row untouched.
    EXPECT_EQ(book->sheet(0).text(1, 2), "next");
}

// ---- Excel 2003 XML ------------------------------------------------------------

std::string spreadsheet(const std::string& inner,
                        const std::string& decl = "<?xml version=\"1.0\"?>") {
    // The default namespace and the ss prefix both name the spreadsheet namespace. decl lets a
    // test declare its own encoding.
    return decl +
           "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">" +
           inner + "</Workbook>";
}

TEST(SpreadsheetXmlExport, CellsTypesIndexesAndMerges) {
    const std::string xml = spreadsheet(R"(
      <Styles>
        <Style ss:ID="Default"><Font ss:FontName="宋体" ss:Size="10"/></Style>
        <Style ss:ID="code"><NumberFormat ss:Format="@"/></Style>
        <Style ss:ID="head" ss:Parent="code"><Font ss:Bold="1"/><Interior ss:Color="#FFFF00" ss:Pattern="Solid"/></Style>
        <Style ss:ID="day"><NumberFormat ss:Format="Short Date"/></Style>
      </Styles>
      <Worksheet ss:Name="明细">
        <Table>
          <Column ss:Index="2" ss:Width="96" ss:Span="1"/>
          <Row ss:Height="20">
            <Cell ss:StyleID="head" ss:MergeAcross="2"><Data ss:Type="String">标题</Data></Cell>
            <Cell><Data ss:Type="String">after merge</Data></Cell>
          </Row>
          <Row>
            <Cell ss:StyleID="code"><Data ss:Type="String">00123</Data></Cell>
            <Cell><Data ss:Type="Number">6901234567892</Data></Cell>
            <Cell ss:StyleID="day"><Data ss:Type="DateTime">2024-05-03T12:00:00.000</Data></Cell>
            <Cell ss:Index="6" ss:MergeDown="1"><Data ss:Type="Boolean">1</Data></Cell>
            <Cell ss:Formula="=1/0"><Data ss:Type="Error">#DIV/0!</Data></Cell>
          </Row>
          <Row ss:Index="4">
            <Cell><Data ss:Type="String"><B xmlns="http://www.w3.org/TR/REC-html40">粗</B>体</Data><Comment><Data>not a value</Data></Comment></Cell>
            <Cell><PhoneticText>かな</PhoneticText><Data ss:Type="Number">-0.5</Data></Cell>
            <Cell><Data ss:Type="Number">not a number</Data></Cell>
          </Row>
        </Table>
      </Worksheet>
      <Worksheet ss:Name="明细"><Table/></Worksheet>)");
    auto book = readAs(xml);
    ASSERT_EQ(book->sheetCount(), 2);
    // A second sheet whose name is already taken gets " (2)" added.
    EXPECT_EQ(book->sheet(1).name(), "明细 (2)");
    const sheet::Worksheet& ws = book->sheet(0);
    EXPECT_EQ(ws.name(), "明细");
    // MergeAcross 2 makes A1:C1, so the next cell lands in D1. ss:Index jumps to F2, and MergeDown
    // 1 makes F2:F3. The DateTime becomes the serial 45415.5, noon giving the .5. Inline HTML tags
    // join into 粗体, and the comment and phonetic text give no value. A Number that does not parse
    // stays as text.
    EXPECT_EQ(dump(ws),
              "A1 s:标题\nD1 s:after merge\n"
              "A2 s:00123\nB2 n:6901234567892\nC2 n:45415.5\nF2 b:TRUE\nG2 e:#DIV/0!\n"
              "A4 s:粗体\nB4 n:-0.5\nC4 s:not a number\n"
              "m:A1:C1\nm:F2:F3\n");
    EXPECT_EQ(ws.style(2, 1).numFmt, "@");
    // The named format Short Date becomes yyyy/m/d.
    EXPECT_EQ(ws.style(2, 3).numFmt, "yyyy/m/d");
    // head takes the text format from its parent code and the font name from Default.
    const sheet::Style& head = ws.style(1, 1);
    EXPECT_TRUE(head.font.bold);
    EXPECT_EQ(head.font.name, "宋体");  // from Default, through the parent
    EXPECT_EQ(head.numFmt, "@");
    EXPECT_EQ(head.fill, sheet::Fill::solidColor(0xFFFF00));
    EXPECT_TRUE(ws.isFormula(2, 7));
    EXPECT_EQ(ws.rowInfo(1).height, 20.0);
    // 96 pt = 128 px = (128 - 5) / 7 characters.
    EXPECT_EQ(ws.column(2).width, 17.57);
    EXPECT_EQ(ws.column(3).width, 17.57);
}

TEST(SpreadsheetXmlExport, OverlappingMergesKeepTheFirst) {
    auto book = readAs(spreadsheet(R"(<Worksheet ss:Name="S"><Table>
      <Row><Cell ss:MergeDown="1"><Data ss:Type="String">x</Data></Cell></Row>
      <Row><Cell ss:MergeAcross="1"><Data ss:Type="String">y</Data></Cell></Row>
      <Row><Cell ss:Index="2" ss:MergeAcross="1"><Data ss:Type="String">z</Data></Cell></Row>
    </Table></Worksheet>)"));
    // A1's MergeDown makes A1:A2. y sits in A2 and keeps its value, but its A2:B2 merge would
    // overlap and is dropped. B3:C3 overlaps nothing and stays.
    EXPECT_EQ(dump(book->sheet(0)), "A1 s:x\nA2 s:y\nB3 s:z\nm:A1:A2\nm:B3:C3\n");
}

// Found by fuzzing: a worksheet nested in a cell ended the outer one mid-cell.
TEST(SpreadsheetXmlExport, AWorksheetInsideACellIsNoSheet) {
    auto book = readAs(spreadsheet(R"(<Worksheet ss:Name="A"><Table><Row><Cell>
      <Data ss:Type="String">a</Data>
      <Worksheet ss:Name="B"><Table><Row><Cell><Data ss:Type="String">b</Data></Cell></Row></Table></Worksheet>
      </Cell><Cell><Data ss:Type="Number">2</Data></Cell></Row></Table></Worksheet>)"));
    // The nested worksheet and its b are dropped, and the outer sheet goes on after it, so 2 lands
    // in B1.
    ASSERT_EQ(book->sheetCount(), 1);
    EXPECT_EQ(dump(book->sheet(0)), "A1 s:a\nB1 n:2\n");
}

TEST(SpreadsheetXmlExport, DeclaredEncodingsAndRefusals) {
    // "Voilà 可乐" in GB18030 under a gb2312 declaration, and Latin-1 under its own.
    auto book = readAs(spreadsheet(
        "<Worksheet ss:Name=\"S\"><Table><Row><Cell><Data ss:Type=\"String\">Voil\xA8\xA4 "
        "\xBF\xC9\xC0\xD6</Data></Cell></Row></Table></Worksheet>",
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>"));
    // Neither case has a BOM, so the encoding named in the XML declaration decides how the bytes
    // read.
    EXPECT_EQ(dump(book->sheet(0)), "A1 s:Voilà 可乐\n");
    book = readAs(spreadsheet(
        "<Worksheet ss:Name=\"S\"><Table><Row><Cell><Data ss:Type=\"String\">Voil\xE0</Data>"
        "</Cell></Row></Table></Worksheet>",
        "<?xml version='1.0' encoding='ISO-8859-1'?>"));
    EXPECT_EQ(dump(book->sheet(0)), "A1 s:Voilà\n");

    // Each refused file must name its reason: a file without a worksheet, a truncated document, a
    // DTD declaring an entity, a row past 1048576 and a column past 16384.
    const std::pair<std::string, const char*> refused[] = {
        {spreadsheet("<Styles/>"), "没有工作表"},
        {spreadsheet("<Worksheet><Table><Row><Cell>"), "XML 格式错误"},
        {"<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]>" + spreadsheet(""), "DTD"},
        {spreadsheet("<Worksheet><Table><Row ss:Index=\"1048577\"/></Table></Worksheet>"),
         "行号超出"},
        {spreadsheet("<Worksheet><Table><Row><Cell ss:Index=\"16385\"/></Row></Table></Worksheet>"),
         "列号超出"},
    };
    for (const auto& [xml, words] : refused) {
        SCOPED_TRACE(words);
        // refusal runs a second time only to show the reason when the words are missing.
        EXPECT_NE(refusal(xml).find(words), std::string::npos) << refusal(xml);
    }
}

// ---- delimited text ------------------------------------------------------------

TEST(DelimitedExport, SeparatorQuotesAndEncoding) {
    // The separator and the encoding come from the content. The third case's semicolons win and
    // leave its commas as data, and in the fourth, commas win while the header's tab stays inside
    // A1. Unlike in a page, 0123 becomes 123 and a quoted 1,234 becomes 1234. Doubled quotes give
    // one quote, and a quoted line break stays in the cell. A blank line leaves row 2 empty, a
    // lone carriage return ends a line, and the apostrophe stays. The UTF-16 bytes carry an
    // explicit length because they contain NUL bytes.
    const struct {
        const char* name;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"tabs, GB18030 without BOM", "\xBB\xF5\xBA\xC5\t\xBF\xC9\xC0\xD6\r\n0123\t2\r\n",
         "A1 s:货号\nB1 s:可乐\nA2 n:123\nB2 n:2\n"},
        {"commas with quoted commas, quotes and line breaks, UTF-8 BOM",
         "\xEF\xBB\xBF货号,品名,数量\n\"6901234567892\",\"可乐, 大瓶\",\"1,234\"\n"
         "A-7,\"说 \"\"好\"\"\nA\",3\n",
         "A1 s:货号\nB1 s:品名\nC1 s:数量\nA2 n:6901234567892\nB2 s:可乐, 大瓶\nC2 n:1234\n"
         "A3 s:A-7\nB3 s:说 \"好\"\nA\nC3 n:3\n"},
        {"semicolons; commas inside are data", "a;b,c;d\n1;2,5;3\n",
         "A1 s:a\nB1 s:b,c\nC1 s:d\nA2 n:1\nB2 s:2,5\nC2 n:3\n"},
        {"commas outnumber tabs in one header only", "a\tb,c,d\n1,2,3\n4,5,6\n",
         "A1 s:a\tb\nB1 s:c\nC1 s:d\nA2 n:1\nB2 n:2\nC2 n:3\nA3 n:4\nB3 n:5\nC3 n:6\n"},
        {"blank lines are empty rows, an apostrophe stays", "x,y\r\n\r\n'7,TRUE\r",
         "A1 s:x\nB1 s:y\nA3 s:'7\nB3 b:TRUE\n"},
        {"UTF-16LE with BOM",
         std::string("\xFF\xFE"
                     "a\0,\0b\0\n\0001\0,\0\xA4\x02",
                     16),
         "A1 s:a\nB1 s:b\nA2 n:1\nB2 s:ʤ\n"},
        // A UTF-8 BOM over a stray byte: the byte shows as U+FFFD, never as itself.
        {"UTF-8 BOM, one byte that is not UTF-8", "\xEF\xBB\xBF货号,品名\n0123,雪\xE7\xA2\n",
         "A1 s:货号\nB1 s:品名\nA2 n:123\nB2 s:雪\xEF\xBF\xBD\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto book = readAs(c.bytes, "导出.csv");
        // The sheet takes the file name without .csv.
        EXPECT_EQ(book->sheet(0).name(), "导出");
        EXPECT_EQ(dump(book->sheet(0)), c.expected);
    }
}

TEST(DelimitedExport, ProseBinaryAndCompressedContentKeepTheirRefusal) {
    // Each kind of content that is no workbook must keep its own reason: prose, text with control
    // bytes, gzip data and another program's XML workbook.
    const std::pair<std::string, const char*> cases[] = {
        {"this is not a workbook", "文本文件"},
        {std::string("a,b\n\x01\x02,c\n", 9), "无法识别"},
        {std::string("\x1F\x8B\x08\x00\x00\x00", 6), "gzip"},
        {"<?xml version=\"1.0\"?><gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\"/>",
         "不是 Excel 工作簿"},
    };
    for (const auto& [bytes, words] : cases) {
        SCOPED_TRACE(words);
        EXPECT_NE(refusal(bytes).find(words), std::string::npos) << refusal(bytes);
    }
}

// ---- the disguised files of the corpus -------------------------------------------

const fs::path kCorpus = TANDOREL_CORPUS_DIR;

std::unique_ptr<sheet::Workbook> corpusAsXls(const std::string& file) {
    const fs::path path = kCorpus / "xls-disguised" / file;
    // A missing corpus fails the test (the exception reaches gtest) rather than skipping it.
    if (!fs::exists(path)) throw std::runtime_error("corpus file missing: " + path.string());
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes, which readAs writes again under the name 导出.xls.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Exporters ship these under an .xls name; what is read must not depend on it.
    return readAs(bytes, "导出.xls");
}

TEST(DisguisedCorpus, ReadWithTheValuesABrowserOrExcelShows) {
    const std::pair<const char*, const char*> cases[] = {
        {"frictionless__table3.html",
         "A1 s:id\nB1 s:name\nA2 n:3\nB2 s:french\nA3 n:4\nB3 s:עברית\n"
         "A4 s:id\nB4 s:name\nA5 n:1\nB5 s:english\nA6 n:2\nB6 s:中国人\n"
         "A7 s:id\nB7 s:name\nA8 n:3\nB8 s:french\nA9 n:4\nB9 s:עברית\n"},
        {"phpss__charset.UTF-16.lebom.html",
         "A1 s:À1\nB1 s:B1\nC1 s:ç1\nD1 s:D1\nA2 s:Ã2\nB2 s:B2\nC2 s:C2\nD2 s:Ð2\n"},
        {"sheetjs__crlf.htm",
         "A1 s:Normal\nB1 s:abc\ndef\nA2 s:Formula\nB2 s:abc\n\ndef\nA3 s:Test\n"},
        // Spans marked mso-ignore only let text run on: no merges.
        {"sheetjs__row_height.htm",
         "A1 s:default\nB1 s:16 px\nC2 s:1 px\nA3 s:10px\nB4 s:100 px\n"},
        {"edr__utf16le_bom.csv",
         "A1 s:a\nB1 s:b\nC1 s:c\nA2 n:1\nB2 n:2\nC2 n:3\nA3 n:4\nB3 n:5\nC3 s:ʤ\n"},
        {"tika__testEXCEL2003.xml",
         "A1 s:Col1\nB1 s:Col2\nC1 s:Col3\nD1 s:Col4\nA2 s:string\nB2 n:1\nC2 n:1.1\nD2 n:42487\n"
         "B3 n:2\nC3 n:2.2\nB4 n:3\nC4 n:3.3000000000000003\nF4 s:tika_hyperlink\n"
         "B5 n:4\nC5 n:4.4\nB6 n:5\nC6 n:5.5\n"},
        {"phpss__excel2003.iso8859-1.xml", "A1 s:Voilà\nA2 s:PhpSpreadsheet\n"},
        {"sheetjs__phonetic_text.xml", "A1 s:漢字\nA2 s:漢字withColor\n"},
    };
    // The first page gives its id/name header three times, each with the rows below it. In the
    // crlf page, line breaks inside cells are kept, with an empty line among them in B2.
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        auto book = corpusAsXls(file);
        EXPECT_EQ(dump(book->sheet(0)), expected);
    }
}

TEST(DisguisedCorpus, SpreadsheetXmlSheetsFormatsAndFormulas) {
    auto book = corpusAsXls("tika__testEXCEL2003.xml");
    const sheet::Worksheet& tika = book->sheet(0);
    // D2 holds the serial 42487 seen in the dump above.
    EXPECT_EQ(sheet::displayText(tika, 2, 4), "2016/4/27");  // "Short Date" as zh-CN Excel shows it
    // C3 was stored with a formula, B3 as a plain value.
    EXPECT_TRUE(tika.isFormula(3, 3));
    EXPECT_FALSE(tika.isFormula(3, 2));

    book = corpusAsXls("poi__SampleSS.xml");
    // The sheets keep the order in which the file lists them.
    ASSERT_EQ(book->sheetCount(), 3);
    EXPECT_EQ(book->sheet(0).name(), "First Sheet");
    EXPECT_EQ(book->sheet(2).name(), "Sheet3");
    EXPECT_EQ(book->sheet(1).name(), "Sheet Number 2");
    EXPECT_EQ(book->sheet(1).text(4, 1), "I'm in bold blue, on a yellow background");
    EXPECT_TRUE(book->sheet(1).style(4, 1).font.bold);
    EXPECT_EQ(book->sheet(1).number(7, 4), 13);

    book = corpusAsXls("rooxls__excel2003_namespace.xml");  // BOM, s: prefix, single quotes
    EXPECT_EQ(book->sheet(0).name(), "YDNA DYS Values");
    EXPECT_EQ(book->sheet(0).text(1, 1), "DYS393");

    // Named formats shown as the file's own "VBA Fmt" column shows the same values.
    book = corpusAsXls("sheetjs__number_format.xls.xml");
    const sheet::Worksheet& nf = book->sheet(0);
    // Column D holds the text the file itself lists for each row, and column B the value under a
    // named format. Both must read the same.
    const std::pair<int, const char*> rows[] = {
        {3, "12346"}, {4, "12345.68"}, {5, "12,346"}, {6, "12,345.68"}, {7, "1234568%"}};
    for (const auto& [row, shown] : rows) {
        SCOPED_TRACE(row);
        EXPECT_EQ(nf.text(row, 4), shown);
        EXPECT_EQ(sheet::displayText(nf, row, 2), shown);
    }
}

}  // namespace
