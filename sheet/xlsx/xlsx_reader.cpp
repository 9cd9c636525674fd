// Reading .xlsx: package relationships, then the workbook part, theme, styles, shared
// strings and each worksheet, streamed.
#include "sheet/xlsx/xlsx_reader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "sheet/io.h"
#include "sheet/xlsx/package.h"
#include "sheet/xlsx/sheet_reader.h"
#include "sheet/xlsx/styles_reader.h"
#include "sheet/xlsx/xml_stream.h"
#include "sheet/xlsx/zip_reader.h"

namespace tandorel::sheet {

namespace xlsx {
namespace {

// One <sheet> element of the workbook part, in document order; an absent attribute becomes an
// empty string.
struct SheetEntry {
    std::string name;
    std::string relId;
};

// localSheet stays -1 without a localSheetId; otherwise it is a position among the <sheet>
// entries, not a model sheet index.
struct DefinedName {
    std::string name;
    int localSheet = -1;
    std::string formula;
};

// Collects, in one pass over the workbook part, the sheet list, the defined names with their
// formula text, the active tab of the first view and the 1904 flag.
class WorkbookHandler : public XmlHandler {
public:
    std::vector<SheetEntry> sheets;
    std::vector<DefinedName> names;
    int activeTab = 0;
    bool date1904 = false;

    void start(std::string_view name, const char** atts) override {
        if (name == "sheet") {
            const char* n = attr(atts, "name");
            const char* id = attr(atts, "id");
            sheets.push_back({n ? n : "", id ? id : ""});
        } else if (name == "workbookPr") {
            // Only "1" and "true" switch to the 1904 system; any other value, or no attribute,
            // leaves it false.
            std::string_view v = attr(atts, "date1904") ? attr(atts, "date1904") : "";
            date1904 = v == "1" || v == "true";
        } else if (name == "workbookView" && !m_sawView) {
            m_sawView = true;
            if (const char* t = attr(atts, "activeTab")) activeTab = std::max(0, std::atoi(t));
        } else if (name == "definedName") {
            DefinedName& d = names.emplace_back();
            const char* n = attr(atts, "name");
            d.name = n ? n : "";
            if (const char* l = attr(atts, "localSheetId")) d.localSheet = std::atoi(l);
            // Text callbacks are appended to this name's formula until its end tag clears the
            // flag.
            m_inName = true;
        }
    }
    void end(std::string_view name) override {
        if (name == "definedName") m_inName = false;
    }
    void text(std::string_view s) override {
        // The cap is checked before appending, so one chunk can take the formula past 8192 bytes;
        // every later chunk is dropped. At 8000 bytes, a 500-byte chunk makes 8500 and the next
        // chunk is lost.
        if (m_inName && names.back().formula.size() < 8192) names.back().formula.append(s);
    }

private:
    bool m_sawView = false;
    bool m_inName = false;
};

// 8,388,608 items.
constexpr size_t kMaxSharedStrings = 1u << 23;

// Shared strings: the text of each item, rich-text runs joined, phonetic runs left out.
class SharedStringsHandler : public XmlHandler {
public:
    // Pushes one pool id per <si> onto out, so an item's position in out is its position in the
    // table.
    SharedStringsHandler(StringPool& pool, std::vector<uint32_t>& out,
                         const std::filesystem::path& file)
        : m_pool(pool), m_out(out), m_file(file) {}
    void start(std::string_view name, const char**) override {
        if (name == "si") {
            m_buf.clear();
        } else if (name == "t") {
            // A <t> inside <rPh> is phonetic, and m_phonetic is already set by then, so its text
            // is not collected.
            m_inT = !m_phonetic;
        } else if (name == "rPh") {
            m_phonetic = true;
        }
    }
    void end(std::string_view name) override {
        if (name == "si") {
            // More entries than any store's workbook has texts: a table of empty items
            // compresses to almost nothing, and each would cost a pool entry.
            if (m_out.size() >= kMaxSharedStrings)
                throw FileError(m_file, "共享字符串表的条目数量异常（超过 " +
                                            std::to_string(kMaxSharedStrings) + " 个）");
            // Decoding runs once on the whole joined item, so an escape that arrives split across
            // text callbacks is still seen whole.
            unescapeOoxmlInPlace(m_buf);
            // The table's texts are distinct already; looking each up would cost more than
            // parsing it when nearly every row has a text of its own. Very short ones are
            // looked up: a table repeating them costs an id each, not a pool entry each.
            m_out.push_back(m_buf.size() <= 2 ? m_pool.intern(m_buf) : m_pool.add(m_buf));
        } else if (name == "t") {
            m_inT = false;
        } else if (name == "rPh") {
            m_phonetic = false;
        }
    }
    void text(std::string_view s) override {
        if (!m_inT) return;
        // The check comes before the append, so m_buf never grows beyond kMaxTextBytes.
        if (m_buf.size() + s.size() > kMaxTextBytes)
            throw FileError(m_file, "共享字符串表中有过长的文本（超过 16 MB）");
        m_buf.append(s);
    }

private:
    StringPool& m_pool;
    std::vector<uint32_t>& m_out;
    const std::filesystem::path& m_file;
    std::string m_buf;
    bool m_inT = false;
    bool m_phonetic = false;
};

// One piece of a defined name's formula: "Sheet1!$A$1:$D$9", "'My sheet'!$1:$2".
struct RefPiece {
    std::string sheet;  // empty when the piece names none
    std::string ref;    // without dollar signs
};

// Splits on commas outside quotes, then splits each piece at its last '!'. A quoted sheet name
// loses its quotes and has doubled apostrophes collapsed. "'It''s'!$A$1:$B$2,Sheet2!$1:$1" gives
// {It's, A1:B2} and {Sheet2, 1:1}.
std::vector<RefPiece> splitRefs(std::string_view f) {
    std::vector<RefPiece> out;
    std::string cur;
    bool quoted = false;
    auto finish = [&] {
        RefPiece p;
        size_t bang = cur.rfind('!');
        std::string sheet = bang == std::string::npos ? "" : cur.substr(0, bang);
        std::string ref = bang == std::string::npos ? cur : cur.substr(bang + 1);
        if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
            std::string unq;
            for (size_t i = 1; i + 1 < sheet.size(); ++i) {
                unq.push_back(sheet[i]);
                // A doubled apostrophe inside the name stands for one: push one and skip its twin.
                if (sheet[i] == '\'' && sheet[i + 1] == '\'') ++i;
            }
            sheet = unq;
        }
        for (char c : ref)
            if (c != '$' && c != ' ') p.ref.push_back(c);
        p.sheet = sheet;
        out.push_back(std::move(p));
        cur.clear();
    };
    for (char c : f) {
        // A doubled apostrophe toggles twice, so the quoted state is unchanged after it.
        if (c == '\'') quoted = !quoted;
        if (c == ',' && !quoted) {
            finish();
            continue;
        }
        cur.push_back(c);
    }
    // An empty formula yields no pieces.
    if (!cur.empty()) finish();
    return out;
}

// False on an empty string, so an empty side of a reference matches no kind.
bool allOf(std::string_view s, bool (*pred)(char)) {
    return !s.empty() && std::all_of(s.begin(), s.end(), pred);
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "1:3" -> rows, "A:C" -> columns, "A1:D9" -> area. Anything else (e.g. "#REF!") is nullopt.
enum class RefKind { Rows, Cols, Area };
// A reference without a colon is compared with itself: "5" is rows 5 to 5 and "C" is column C
// alone. The seven-digit cap keeps atoi in int range; rows beyond kMaxRows or in reverse order are
// rejected.
std::optional<std::pair<RefKind, Range>> parseRef(std::string_view ref) {
    size_t colon = ref.find(':');
    std::string_view a = ref.substr(0, colon);
    std::string_view b = colon == std::string_view::npos ? a : ref.substr(colon + 1);
    if (allOf(a, isDigit) && allOf(b, isDigit) && a.size() <= 7 && b.size() <= 7) {
        int r1 = std::atoi(std::string(a).c_str()), r2 = std::atoi(std::string(b).c_str());
        if (r1 < 1 || r2 < r1 || r2 > kMaxRows) return std::nullopt;
        return std::make_pair(RefKind::Rows, Range{r1, 1, r2, kMaxCols});
    }
    if (allOf(a, isLetter) && allOf(b, isLetter)) {
        int c1 = colFromName(a), c2 = colFromName(b);
        if (c1 < 1 || c2 < c1) return std::nullopt;
        return std::make_pair(RefKind::Cols, Range{1, c1, kMaxRows, c2});
    }
    if (auto r = parseRange(ref)) return std::make_pair(RefKind::Area, *r);
    return std::nullopt;
}

// Only the print area and print title names are applied. Each piece finds its sheet by
// localSheetId when that id is within range; otherwise, including an id out of range, it uses the
// sheet named in the piece. Pieces with no sheet or an unparsable reference are skipped.
void applyNames(const std::vector<DefinedName>& names, const std::vector<int>& sheetIndex,
                Workbook& book) {
    for (const DefinedName& d : names) {
        bool area = d.name == "_xlnm.Print_Area";
        bool titles = d.name == "_xlnm.Print_Titles";
        if (!area && !titles) continue;
        for (const RefPiece& piece : splitRefs(d.formula)) {
            Worksheet* ws = nullptr;
            if (d.localSheet >= 0 && static_cast<size_t>(d.localSheet) < sheetIndex.size()) {
                // A position whose relationship was not a worksheet maps to -1 and gets nothing.
                if (sheetIndex[d.localSheet] >= 0) ws = &book.sheet(sheetIndex[d.localSheet]);
            } else if (!piece.sheet.empty()) {
                ws = book.sheetByName(piece.sheet);
            }
            auto ref = parseRef(piece.ref);
            if (!ws || !ref) continue;
            PageSetup& p = ws->pageSetup;
            const Range& r = ref->second;
            if (area) {
                if (!p.printArea) p.printArea = r;  // the model holds one area: the first
            } else if (ref->first == RefKind::Rows) {
                // If several row pieces occur, the last one wins; an Area piece in Print_Titles is
                // ignored.
                p.printTitleRows = std::make_pair(r.firstRow, r.lastRow);
            } else if (ref->first == RefKind::Cols) {
                p.printTitleCols = std::make_pair(r.firstCol, r.lastCol);
            }
        }
    }
}

// Returns the target of the first relationship of this kind whose part exists in the package.
// Otherwise it returns the fallback if present, or an empty string.
std::string findPart(const std::vector<Relationship>& rels, std::string_view kind, ZipReader& zip,
                     const std::string& fallback) {
    for (const auto& r : rels)
        if (r.kind == kind && !r.target.empty() && zip.has(r.target)) return r.target;
    return zip.has(fallback) ? fallback : std::string();
}

}  // namespace

// Order matters here. The theme comes before styles because styles take its colours, and shared
// strings come before worksheets because cells refer to them. Defined names and the active tab are
// applied last because they need the model sheets and the position-to-index mapping.
std::unique_ptr<Workbook> readPackage(std::string_view bytes, const std::filesystem::path& name,
                                      const ReadLimits& limits) {
    ZipReader zip(bytes, name, limits.zip);

    std::string wbPart =
        findPart(readRelationships(zip, ""), "officeDocument", zip, "xl/workbook.xml");
    if (wbPart.empty()) {
        // These two parts only add a clearer message; the file is rejected either way.
        if (zip.has("content.xml") && zip.has("mimetype"))
            throw FileError(name, "这是 OpenDocument 电子表格（.ods），不是 Excel 工作簿");
        throw FileError(name, "不是 Excel 工作簿：压缩包中没有工作簿部件（xl/workbook.xml）");
    }
    if (ZipReader::normalize(wbPart).ends_with(".bin"))
        throw FileError(name, "不支持 Excel 二进制工作簿（.xlsb）");
    std::vector<Relationship> rels = readRelationships(zip, wbPart);

    WorkbookHandler wb;
    {
        auto in = zip.open(wbPart);
        parseXml(*in, wb, name);
    }
    if (wb.sheets.empty()) throw FileError(name, "工作簿中没有工作表");
    if (wb.sheets.size() > kMaxSheets)
        throw FileError(name,
                        "工作表数量异常（超过 " + std::to_string(kMaxSheets) + " 个），文件已损坏");

    auto book = std::make_unique<Workbook>();
    book->date1904 = wb.date1904;
    book->sourceFormat = FileFormat::Xlsx;

    // Theme first: readStyles takes its colours.
    ThemeColors theme = readThemeColors(zip, findPart(rels, "theme", zip, ""));
    std::vector<uint32_t> xfStyles =
        readStyles(zip, findPart(rels, "styles", zip, "xl/styles.xml"), theme, *book);

    std::vector<uint32_t> strings;
    if (std::string sst = findPart(rels, "sharedStrings", zip, "xl/sharedStrings.xml");
        !sst.empty()) {
        // The handler sits in an optional so the restart callback can rebuild it in place.
        // Clearing strings makes ids start again at position zero.
        std::optional<SharedStringsHandler> h(std::in_place, book->strings(), strings, name);
        parseLargePart(zip, sst, *h, [&] {
            // Texts the first pass put in the pool stay there unused; a restart is rare.
            strings.clear();
            h.emplace(book->strings(), strings, name);
        });
    }

    // Chart sheets and macro sheets have no place in the model; names and the active
    // tab count positions in <sheets>, so keep the mapping.
    std::unordered_map<std::string_view, const Relationship*> relById;
    // Relationship ids are unique in valid files; with duplicates, emplace keeps the first.
    for (const Relationship& r : rels) relById.emplace(r.id, &r);  // the first of an id wins
    // Maps each <sheets> position to its model sheet index, or -1 for a skipped entry.
    std::vector<int> sheetIndex(wb.sheets.size(), -1);
    std::vector<std::string> parts;
    std::unordered_set<std::string> sheetParts;
    for (size_t i = 0; i < wb.sheets.size(); ++i) {
        const SheetEntry& s = wb.sheets[i];
        auto found = relById.find(s.relId);
        if (found == relById.end())
            throw FileError(name, "工作簿中的工作表“" + s.name + "”没有对应的数据部件");
        const Relationship* rel = found->second;
        // Non-worksheet parts are skipped and keep -1, but a missing relationship above fails the
        // whole read.
        if (rel->kind != "worksheet") continue;
        // Excel gives every sheet its own part; sheets sharing one would each read it again.
        if (!sheetParts.insert(ZipReader::normalize(rel->target)).second)
            throw FileError(name,
                            "工作表“" + s.name + "”与另一个工作表共用同一数据部件，文件已损坏");
        try {
            book->addSheet(s.name);
        } catch (const ModelError&) {
            throw FileError(name, "工作表名称无效或重复：“" + s.name + "”");
        }
        // addSheet appends, so the new sheet is the last index.
        sheetIndex[i] = book->sheetCount() - 1;
        // parts and model sheets grow together, so parts[i] belongs to book->sheet(i).
        parts.push_back(rel->target);
    }
    // Every entry pointed at a non-worksheet part.
    if (book->sheetCount() == 0) throw FileError(name, "工作簿中没有工作表");

    // One row budget shared by every sheet, reached through the context each readWorksheet call
    // gets.
    int64_t rowBudget = limits.rowSlots;
    SheetContext ctx{xfStyles, strings, wb.date1904, rowBudget};
    for (int i = 0; i < book->sheetCount(); ++i) readWorksheet(zip, parts[i], book->sheet(i), ctx);

    applyNames(wb.names, sheetIndex, *book);
    // An activeTab beyond the list, or on a skipped entry, leaves the workbook's own default
    // active sheet.
    if (static_cast<size_t>(wb.activeTab) < sheetIndex.size() && sheetIndex[wb.activeTab] >= 0)
        book->activeSheet = sheetIndex[wb.activeTab];
    return book;
}

}  // namespace xlsx

std::unique_ptr<Workbook> readXlsxBytes(std::string_view bytes, const std::filesystem::path& name) {
    // Default limits.
    return xlsx::readPackage(bytes, name, {});
}

}  // namespace tandorel::sheet
