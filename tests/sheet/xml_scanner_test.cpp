// Our XML scanner against expat, which is the authority on what a part means: on the
// documents the scanner reads it must deliver expat's events, cut into pieces of any
// size; everything else it must give up on, so that expat reads or refuses it.
#include "sheet/xlsx/xml_scanner.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "fuzz/xml_recorder.h"
#include "sheet/io.h"
#include "sheet/xlsx/dump.h"
#include "sheet/xlsx_support.h"
#include "support/python.h"

namespace tandorel::sheet::xlsx {
namespace {

using fuzz::ChunkedSource;
using fuzz::XmlRecorder;

// Runs parseXml into a recorder; a FileError means the document was refused and gives nullopt,
// otherwise the recorded events are returned as the reference.
std::optional<std::vector<std::string>> expatEvents(std::string_view doc) {
    XmlRecorder r;
    try {
        parseXml(doc, "t.xml", r, "t.xlsx");
    } catch (const FileError&) {
        return std::nullopt;
    }
    return r.events;
}

// A size of 1 cuts every token and multi-byte UTF-8 sequence apart, 2, 3 and 7 cut at shifting
// offsets, and 1 << 20 bytes exceeds every document here, so the document arrives as one piece.
const size_t kChunks[] = {1, 2, 3, 7, 1 << 20};

TEST(XmlScanner, ReadsPlainMarkupAsExpatDoes) {
    const std::pair<const char*, std::string> cases[] = {
        {"declaration, prefixes, both quotes",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<x:a xmlns:x=\"u\" b='1' c=\"it's\" d='say \"hi\"'><x:c r=\"A1\">t</x:c></x:a>"},
        {"references and line ends",
         "<a v=\"x&#10;y&#x9;z\r\nw\tv&lt;&#13;\">1 &amp; 2 &#20013;&#x6587;&#x1F600; \r\n"
         "&quot;&apos;&gt;]] ]>\rend\r</a>"},
        {"raw UTF-8, empty elements, space in tags",
         "<a ><b/><c  /><d\n e = \"1\"\t>数据 😀 é</d ></a>"},
        {"markup-compatibility block",
         "<a xmlns:mc=\"m\"><mc:AlternateContent><mc:Choice Requires=\"x\"><b>no</b>"
         "</mc:Choice><mc:Fallback><c>yes</c></mc:Fallback></mc:AlternateContent></a>"},
        {"white space around the root", "<?xml version='1.0'?>\n<a>\n <b>x</b>\n</a>\n\n"},
        {"a worksheet's cells",
         "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
         "<c r=\"B1\" t=\"inlineStr\"><is><t>&#21830;&#21697;</t></is></c></row>"
         "</sheetData></worksheet>"},
    };
    for (const auto& [what, doc] : cases) {
        // Each case must first be accepted by expat, or there would be nothing to compare against.
        auto expected = expatEvents(doc);
        ASSERT_TRUE(expected) << what;
        for (size_t chunk : kChunks) {
            // The scanner must finish with true and deliver expat's exact events at every chunk
            // size.
            ChunkedSource in(doc, chunk);
            XmlRecorder ours;
            EXPECT_TRUE(scanXml(in, ours)) << what << ", pieces of " << chunk;
            EXPECT_EQ(ours.events, *expected) << what << ", pieces of " << chunk;
        }
    }
}

// Every case must give false at every chunk size, whether expat would read it (a comment, CDATA, a
// byte-order mark) or refuse it.
TEST(XmlScanner, GivesUpOnAnythingElse) {
    const std::pair<const char*, std::string> cases[] = {
        // well-formed, but not ours to read
        {"comment", "<a><!-- c --></a>"},
        {"CDATA", "<a><![CDATA[x<y]]></a>"},
        {"processing instruction", "<a><?pi x?></a>"},
        {"comment after the root", "<a/><!-- c -->"},
        {"document type", "<!DOCTYPE a><a/>"},
        {"non-ASCII name", "<数据/>"},
        {"byte-order mark", "\xEF\xBB\xBF<a/>"},
        {"another encoding declared", "<?xml version=\"1.0\" encoding=\"GBK\"?><a/>"},
        {"white space before the root", " <a/>"},
        // malformed: expat refuses them
        {"mismatched end tag", "<a><b></a></b>"},
        {"unclosed element", "<a><b></b>"},
        {"cut inside a tag", "<a><b c=\"1"},
        {"duplicate attribute", "<a b=\"1\" b=\"2\"/>"},
        {"attributes run together", "<a b=\"1\"c=\"2\"/>"},
        {"unquoted attribute", "<a b=1/>"},
        {"< in an attribute", "<a b=\"<\"/>"},
        {"undeclared entity", "<a>&nbsp;</a>"},
        {"bare ampersand", "<a>fish & chips</a>"},
        {"reference to a control character", "<a>&#1;</a>"},
        {"reference to a surrogate", "<a>&#xD800;</a>"},
        {"reference beyond Unicode", "<a>&#x110000;</a>"},
        {"upper-case X reference", "<a>&#X41;</a>"},
        {"control character", "<a>\x01</a>"},
        {"overlong UTF-8", "<a>\xC0\x80</a>"},
        {"UTF-8 surrogate", "<a>\xED\xA0\x80</a>"},
        {"U+FFFE", "<a>\xEF\xBF\xBE</a>"},
        {"cut UTF-8", "<a>\xE4\xB8</a>"},
        {"]]> in text", "<a>x]]>y</a>"},
        {"second root", "<a/><b/>"},
        {"text after the root", "<a/>x"},
        {"text before the root", "x<a/>"},
        {"empty document", ""},
        {"end tag with no start", "</a>"},
    };
    for (const auto& [what, doc] : cases) {
        for (size_t chunk : kChunks) {
            ChunkedSource in(doc, chunk);
            XmlRecorder ours;
            EXPECT_FALSE(scanXml(in, ours)) << what << ", pieces of " << chunk;
        }
    }
}

// A worksheet the scanner gives up on half-way is read again by expat from a clean
// sheet: nothing of the first pass may remain, nothing be doubled.
TEST(XmlScanner, PartLeftToExpatReadsAsIfScanned) {
    test::TempDir dir;
    // The extra markup sits between rows 2 and 3, so the scanner has already delivered cells when
    // it meets a comment and gives up.
    auto sheet = [](const std::string& extra) {
        return "<cols><col min=\"2\" max=\"2\" width=\"20\" customWidth=\"1\"/></cols>"
               "<sheetData><row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\"><v>1</v></c>"
               "<c r=\"B1\" t=\"s\"><v>0</v></c></row>"
               "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>二</t></is></c></row>" +
               extra +
               "<row r=\"3\"><c r=\"C3\" t=\"s\"><v>1</v></c></row></sheetData>"
               "<mergeCells count=\"1\"><mergeCell ref=\"A5:B6\"/></mergeCells>";
    };
    auto read = [&](const std::string& extra, const std::string& sstExtra) {
        auto parts = test::minimalParts(sheet(extra));
        // sstExtra sits between the two strings; a comment is not an si, so index 0 stays 一 and
        // index 1 stays 三.
        parts["xl/sharedStrings.xml"] =
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<si><t>一</t></si>" +
            sstExtra + "<si><t>三</t></si></sst>";
        // Naming each file by extra's length keeps the packages apart: t0.xlsx, t25.xlsx for the
        // comment and t40.xlsx for the malformed row.
        auto file = dir / ("t" + std::to_string(extra.size()) + ".xlsx");
        test::writePackage(file, parts);
        return openWorkbook(file);
    };
    auto plain = read("", "");
    auto commented = read("<!-- kept by a writer -->", "<!-- -->");
    std::ostringstream a, b;
    dumpWorkbook(*plain, a);
    dumpWorkbook(*commented, b);
    // B1's index 0 and C3's index 1 resolve to 一 and 三 in both readings.
    EXPECT_EQ(a.str(), "Sheet1!A1\tn\t1\nSheet1!B1\ts\t一\nSheet1!A2\ts\t二\nSheet1!C3\ts\t三\n");
    EXPECT_EQ(b.str(), a.str());
    const Worksheet& ws = commented->sheet(0);
    // Three rows and no more: rows delivered before the scanner gave up must not be added a second
    // time.
    EXPECT_EQ(ws.rawRows().size(), 3u);
    // The merge A5:B6 is {5, 1, 6, 2}; it, row 1's height and column B's width must all survive
    // the second reading.
    EXPECT_EQ(ws.merges(), (std::vector<Range>{{5, 1, 6, 2}}));
    EXPECT_EQ(ws.rowInfo(1).height, 30);
    EXPECT_TRUE(ws.column(2).width.has_value());

    // Malformed after many good rows: refused with expat's reason, not read in part.
    try {
        // </rowx> does not match <row>, so the part cannot be read, and the error must carry the
        // XML-format wording rather than yield a partly read sheet.
        read("<row r=\"9\"><c r=\"A9\"><v>1</v></c></rowx>", "");
        FAIL() << "a malformed worksheet was read";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("XML 格式错误"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace tandorel::sheet::xlsx
