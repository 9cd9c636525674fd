/*
 * Reads one worksheet part of an xlsx package into a Worksheet through a streaming XML handler.
 * SheetHandler gets start, end and text events: outside <sheetData> it takes column formats,
 * merges, the dimension hint, sheet defaults, the first view and page setup with header and
 * footer; inside it collects the current row's cells in m_cells. flushRow moves them into the
 * sheet's raw rows, ordered by column with the last cell of a column winning. Inline and formula
 * texts are gathered per row and interned into the workbook's string pool in one batch. The row
 * and blank-cell budgets live in the shared SheetContext, and finish must run after parsing to
 * store the last row and the merges.
 */
#include "sheet/xlsx/sheet_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>

#include "sheet/io.h"
#include "sheet/merge_ranges.h"
#include "sheet/xlsx/column_width.h"
#include "sheet/xlsx/xml_stream.h"
#include "sheet/xlsx/zip_reader.h"

namespace tandorel::sheet::xlsx {

namespace {

// Numbers, booleans and indexes in a part are XML Schema values, whose surrounding white
// space does not count (" 0 " is the index 0): Excel reads them so.
std::string_view trimXmlSpace(std::string_view s) {
    // XML white space, with carriage return as well: " 12\r\n" trims to "12".
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Only the four schema spellings count, case-sensitively; "TRUE", "yes" or "" give dflt.
bool boolValue(std::string_view s, bool dflt) {
    s = trimXmlSpace(s);
    if (s == "1" || s == "true") return true;
    if (s == "0" || s == "false") return false;
    return dflt;
}

// An absent attribute gives dflt: a sheetView without showGridLines shows gridlines.
bool boolAttr(const char* v, bool dflt) {
    return v ? boolValue(v, dflt) : dflt;
}

// An absent attribute gives nothing; a present one is whatever parseXmlNumber makes of it.
std::optional<double> doubleAttr(const char* v) {
    return v ? parseXmlNumber(v) : std::nullopt;
}

// The whole trimmed text must be a decimal number: "12" and " 12 " pass, "12x", "+3" and "" give
// nothing. Negative values pass and are left to the callers' range checks.
std::optional<long> longAttr(const char* v) {
    if (!v) return std::nullopt;
    std::string_view s = trimXmlSpace(v);
    long out = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return out;
}

// "AB12" -> row 12, column 28. Returns false for anything else; range checks follow.
bool parseRef(std::string_view s, long& row, long& col) {
    // At most four letters are read, lowercase taken as uppercase, in base 26 with A as 1: "AB"
    // gives 1 * 26 + 2 = 28.
    size_t i = 0;
    col = 0;
    while (i < s.size() && i < 4) {
        char c = s[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        col = col * 26 + (c - 'A' + 1);
        ++i;
    }
    // No letters, no digits, or more than eight digits fails; eight digits cannot overflow the
    // row. A fifth letter stops the letter loop and then fails the digit check below.
    if (i == 0 || i == s.size() || s.size() - i > 8) return false;
    row = 0;
    // Anything after the digits fails, as in "A1B". "A0" parses to row 0 and is refused by the
    // caller's range check.
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        row = row * 10 + (s[i] - '0');
    }
    return true;
}

// Days since 1970-01-01 in the proleptic Gregorian calendar. The year is counted from March, so a
// leap day falls at its end, and whole 400-year cycles of 146097 days are counted apart. Tracing
// 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
// 719468 = 0.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months counted from March as 0: January is month 10 and starts at day 306 of that year.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The cell's t attribute; an absent or unknown value, "n" among them, reads as a number.
enum class Kind : uint8_t { Number, Shared, Str, Inline, Bool, Error, Date };

class SheetHandler : public XmlHandler {
public:
    // Keeps references to the sheet, the context and the path; all three must outlive the handler.
    SheetHandler(Worksheet& ws, SheetContext& ctx, const std::filesystem::path& file)
        : m_ws(ws), m_ctx(ctx), m_file(file) {}

    // The checks run from the innermost state outwards: inside custom views everything is skipped,
    // inside a cell only its children count, inside sheetData only rows and cells, and only then
    // top-level elements.
    void start(std::string_view name, const char** atts) override {
        // m_customViews is the nesting depth, so a nested element of the same name does not end
        // the skip early.
        if (m_customViews) {
            if (name == "customSheetViews") ++m_customViews;
            return;
        }
        if (m_inCell) {
            cellChild(name);
            return;
        }
        if (m_inSheetData) {
            // Only cells and rows count here; extension markup has elements named alike.
            if (name == "c") {
                startCell(atts);
            } else if (name == "row") {
                startRow(atts);
            }
            return;
        }
        if (name == "sheetData") {
            m_inSheetData = true;
        } else if (name == "col") {
            column(atts);
        } else if (name == "mergeCell") {
            // A merge of a single cell, such as "B2:B2", is dropped.
            if (const char* ref = attr(atts, "ref"))
                if (auto r = parseRange(ref); r && (r->rows() > 1 || r->cols() > 1))
                    m_merges.push_back(*r);
        } else if (name == "dimension") {
            reserveRows(attr(atts, "ref"));
        } else if (name == "sheetFormatPr") {
            // A default height is taken only in (0, 410) and a width only in [0, 256]; the width
            // goes through shownWidth before it is stored.
            if (auto h = doubleAttr(attr(atts, "defaultRowHeight")); h && *h > 0 && *h < 410)
                m_ws.defaultRowHeight = *h;
            if (auto w = doubleAttr(attr(atts, "defaultColWidth")); w && *w >= 0 && *w <= 256)
                m_ws.defaultColumnWidth = shownWidth(*w);
        } else if (name == "sheetView") {
            // Only the first sheetView sets gridlines; later views leave them as they are.
            if (!m_sawView) m_ws.showGridlines = boolAttr(attr(atts, "showGridLines"), true);
            m_sawView = true;
        } else if (name == "pageSetUpPr") {
            // An element without fitToPage turns fitting off.
            m_ws.pageSetup.fitToPage = boolAttr(attr(atts, "fitToPage"), false);
        } else if (name == "printOptions") {
            PageSetup& p = m_ws.pageSetup;
            p.centerHorizontally = boolAttr(attr(atts, "horizontalCentered"), false);
            p.centerVertically = boolAttr(attr(atts, "verticalCentered"), false);
            p.printGridlines = boolAttr(attr(atts, "gridLines"), false);
        } else if (name == "pageMargins") {
            margins(atts);
        } else if (name == "pageSetup") {
            pageSetup(atts);
        } else if (name == "oddHeader" || name == "oddFooter") {
            // Text events now go to this buffer, which is cleared first, so a second header
            // element replaces the first instead of adding to it.
            m_hf = name == "oddHeader" ? &m_header : &m_footer;
            m_hf->clear();
        } else if (name == "customSheetViews") {
            // Custom views repeat page setup and margins for other views; not ours.
            m_customViews = 1;
        }
    }

    // Inside a cell, closing a child only clears its flag; closing the cell builds the Cell.
    void end(std::string_view name) override {
        if (m_customViews) {
            if (name == "customSheetViews") --m_customViews;
            return;
        }
        if (m_inCell) {
            if (name == "c") {
                endCell();
            } else if (name == "v") {
                m_inV = false;
            } else if (name == "f") {
                m_inF = false;
            } else if (name == "t") {
                m_inT = false;
            } else if (name == "rPh") {
                m_inPhonetic = false;
            }
            return;
        }
        if (name == "row") {
            flushRow();
        } else if (name == "oddHeader" || name == "oddFooter") {
            if (m_hf) {
                std::string text = unescapeOoxml(*m_hf);
                (name == "oddHeader" ? m_ws.pageSetup.header : m_ws.pageSetup.footer) = text;
            }
            m_hf = nullptr;
        } else if (name == "sheetData") {
            // Also stores the last row, which has no following <row> to flush it.
            flushRow();
            m_inSheetData = false;
        }
    }

    // Value and inline texts win over header text. Formula text is kept only while its buffer is
    // under 64 bytes, since endCell only compares it with an error literal.
    void text(std::string_view s) override {
        std::string* dst = m_inV || m_inT ? &m_text : m_hf;
        if (dst) {
            // Checked before appending, so no buffer ever grows past kMaxTextBytes; going over
            // throws FileError.
            if (dst->size() + s.size() > kMaxTextBytes) fail("中有过长的文本（超过 16 MB）");
            dst->append(s);
        } else if (m_inF && m_formula.size() < 64) {
            m_formula.append(s);  // only short ones matter
        }
    }

    // Needed after parsing even when </sheetData> was seen: rows may also end without it, and
    // merges are applied only here.
    void finish() {
        flushRow();
        mergeRanges();
    }

private:
    // Prefixes the sheet's name to the reason and throws a FileError for the part's package file.
    [[noreturn]] void fail(const std::string& reason) const {
        throw FileError(m_file, "工作表“" + m_ws.name() + "”" + reason);
    }

    // The previous row is stored first. A row without r follows the last one: rows without r after
    // row 5 become 6, 7 and so on.
    void startRow(const char** atts) {
        flushRow();
        long r = m_row + 1;
        if (const char* rs = attr(atts, "r")) {
            auto v = longAttr(rs);
            if (!v) fail("的行号无效：" + std::string(rs));
            r = *v;
        }
        if (r < 1 || r > kMaxRows) fail("的行号超出范围：" + std::to_string(r));
        m_row = static_cast<int>(r);
        // Resets the column so that a cell without r starts at column 1.
        m_col = 0;

        auto ht = doubleAttr(attr(atts, "ht"));
        bool custom = boolAttr(attr(atts, "customHeight"), false);
        bool hidden = boolAttr(attr(atts, "hidden"), false);
        bool styled = boolAttr(attr(atts, "customFormat"), false);
        // An out-of-range height is dropped as if absent; 0 stays and is kept as a height.
        if (ht && (*ht < 0 || *ht > 409.5)) ht.reset();
        // Rows at the sheet's default height are not worth a record; LibreOffice
        // writes one for every row.
        bool plainHeight =
            !ht || (!custom && m_ws.defaultRowHeight && *ht == *m_ws.defaultRowHeight);
        // No row record is made for such a row, but its cells are still stored by flushRow.
        if (plainHeight && !custom && !hidden && !styled) return;
        RowInfo& ri = m_ws.mutableRowInfo(m_row);
        if (ht) ri.height = *ht;
        ri.customHeight = custom;
        ri.hidden = hidden;
        if (styled) {
            ri.hasStyle = true;
            // customFormat without s gives hasStyle with style 0.
            ri.style = styleFor(attr(atts, "s"));
        }
    }

    // Writers state the used range before the cells; the row table is then sized once.
    // Only a hint: a range past the sheet or the budget left is ignored.
    void reserveRows(const char* ref) {
        if (!ref) return;
        auto r = parseRange(ref);
        // The last row is also held against the shared row budget, so a huge stated range reserves
        // nothing.
        if (!r || r->lastRow > kMaxRows || r->lastRow > m_ctx.rowBudget) return;
        m_ws.rawRows().reserve(static_cast<size_t>(r->lastRow));
    }

    // Maps a cellXfs index to the model's style id through ctx.xfStyles. An absent, unparsable,
    // negative or out-of-range index gives 0, no style: s="3" with two entries gives 0.
    uint32_t styleFor(const char* s) const {
        if (!s) return 0;
        auto v = longAttr(s);
        if (!v || *v < 0 || static_cast<size_t>(*v) >= m_ctx.xfStyles.size()) return 0;
        return m_ctx.xfStyles[*v];
    }

    // Clears the previous cell's state. Without r the cell takes the current row (row 1 before any
    // row element) and the column after the last cell, so a bare <c> after C5 is D5.
    void startCell(const char** atts) {
        m_inCell = true;
        m_hasValue = false;
        m_hasFormula = false;
        m_text.clear();
        m_formula.clear();
        m_kind = Kind::Number;
        m_cellRow = m_row == 0 ? 1 : m_row;
        m_cellCol = m_col + 1;
        m_cellStyle = 0;
        // Attributes are matched by local name, so a prefixed r, t or s is taken as well.
        for (const char** a = atts; *a; a += 2) {
            std::string_view n = localName(a[0]);
            const char* v = a[1];
            if (n == "r") {
                long row, col;
                if (!parseRef(v, row, col)) fail("的单元格地址无效：" + std::string(v));
                if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols)
                    fail("的单元格地址超出范围：" + std::string(v));
                m_cellRow = static_cast<int>(row);
                m_cellCol = static_cast<int>(col);
            } else if (n == "t") {
                std::string_view t(v);
                m_kind = t == "s"           ? Kind::Shared
                         : t == "str"       ? Kind::Str
                         : t == "inlineStr" ? Kind::Inline
                         : t == "b"         ? Kind::Bool
                         : t == "e"         ? Kind::Error
                         : t == "d"         ? Kind::Date
                                            : Kind::Number;
            } else if (n == "s") {
                m_cellStyle = styleFor(v);
            }
        }
        // Possible only without r: a bare cell after column 16384 would be column 16385.
        if (m_cellCol > kMaxCols) fail("的列数超出范围");
        if (m_cellRow != m_row) {
            // A cell outside its row element: keep it, in its own row.
            flushRow();
            m_row = m_cellRow;
        }
        m_col = m_cellCol;
    }

    // <v> holds the value for every kind but inline strings, <f> marks a formula, <is> opens an
    // inline string, and <t> inside <rPh> is phonetic text and is not kept.
    void cellChild(std::string_view name) {
        if (name == "v") {
            // An inline string is its <is> text alone; some writers add a stray <v>.
            if (m_kind == Kind::Inline) return;
            m_inV = true;
            m_hasValue = true;
            m_text.clear();
        } else if (name == "f") {
            // Formula text is captured only for str cells, the one kind whose result endCell
            // checks for an error literal.
            m_inF = m_kind == Kind::Str;
            m_hasFormula = true;
        } else if (name == "is") {
            // An inline string has a value even when its text is empty, so endCell keeps it as an
            // empty text rather than a blank.
            m_hasValue = m_kind == Kind::Inline;
        } else if (name == "rPh") {
            m_inPhonetic = true;
        } else if (name == "t") {
            m_inT = m_kind == Kind::Inline && !m_inPhonetic;
        }
    }

    // All cell-level flags are cleared first, since text events after </c> must not reach m_text.
    void endCell() {
        m_inCell = m_inV = m_inF = m_inT = m_inPhonetic = false;
        Cell c;
        c.col = static_cast<uint16_t>(m_cellCol);
        c.style = m_cellStyle;
        c.flags = m_hasFormula ? kCellFormula : 0;
        // No value, or an empty value for a kind other than inline or str, makes a blank. It is
        // kept only with a style other than 0 and while the shared blank budget lasts, each one
        // using one unit; its formula flag is dropped.
        if (!m_hasValue || (m_text.empty() && m_kind != Kind::Inline && m_kind != Kind::Str)) {
            if (m_cellStyle == 0 || m_ctx.blankStyleBudget <= 0) return;
            --m_ctx.blankStyleBudget;
            c.type = CellType::Empty;
            c.flags = 0;
            m_cells.push_back(c);
            return;
        }
        std::string_view value = m_text;
        switch (m_kind) {
            case Kind::Number: {
                // parseXmlNumber's refusal is fatal: a non-numeric <v> stops reading the whole
                // part.
                auto v = parseXmlNumber(value);
                if (!v)
                    fail("的单元格 " + cellName(m_cellRow, m_cellCol) + " 的数值无效：" + m_text);
                c.type = CellType::Number;
                c.number = *v;
                break;
            }
            case Kind::Date: {
                // A d cell is stored as a serial number in the workbook's date system, or refused
                // when isoToSerial cannot read it.
                auto v = isoToSerial(trimXmlSpace(value), m_ctx.date1904);
                if (!v)
                    fail("的单元格 " + cellName(m_cellRow, m_cellCol) + " 的日期无效：" + m_text);
                c.type = CellType::Number;
                c.number = *v;
                break;
            }
            case Kind::Shared: {
                // The value is an index into the shared strings; longAttr trims it, and an index
                // past the table is fatal.
                auto v = longAttr(m_text.c_str());
                if (!v || *v < 0 || static_cast<size_t>(*v) >= m_ctx.strings.size())
                    fail("的单元格 " + cellName(m_cellRow, m_cellCol) +
                         " 引用了不存在的共享字符串");
                c.type = CellType::Text;
                c.text = m_ctx.strings[*v];
                break;
            }
            case Kind::Str:
            case Kind::Inline: {
                // Decodes the _xHHHH_ escapes in place, so the compared and stored text is the
                // real one.
                unescapeOoxmlInPlace(m_text);
                std::string_view s = m_text;
                // A formula that is nothing but an error literal has that error as its
                // value; this is how errors are written where a writer offers no error
                // cells (libxlsxwriter), with the literal repeated as a text result.
                std::optional<ErrorCode> err;
                // For example <c t="str"><f>#N/A</f><v>#N/A</v></c> becomes the #N/A error. A
                // literal errorFromText does not know stays text.
                if (m_hasFormula && m_kind == Kind::Str && !s.empty() && s[0] == '#' &&
                    m_formula == s)
                    err = errorFromText(s);
                if (err) {
                    c.type = CellType::Error;
                    c.error = *err;
                } else {
                    c.type = CellType::Text;
                    // Called before the push below, so m_cells.size() is the index this cell is
                    // about to take.
                    deferText(s);
                }
                break;
            }
            case Kind::Bool:
                c.type = CellType::Boolean;
                // A value that is no boolean reads as false.
                c.boolean = boolValue(value, false);
                break;
            case Kind::Error: {
                c.type = CellType::Error;
                // An unknown error text becomes ErrorCode::Value.
                c.error = errorFromText(trimXmlSpace(value)).value_or(ErrorCode::Value);
                break;
            }
        }
        m_cells.push_back(c);
        // Set by deferText once the row's pending text passes 1 MiB; resolving now releases that
        // copy.
        if (m_resolveAfterCell) resolveTexts();
        // A row has 16,384 columns; more cells than that repeat columns, and the last of
        // each stands. Kept to what the row can hold, however many a file repeats.
        if (m_cells.size() >= 2 * static_cast<size_t>(kMaxCols)) {
            // Pending texts point at indexes in m_cells, and the sort below moves cells, so their
            // ids must be filled in first.
            resolveTexts();
            keepLastOfEachColumn(m_cells);
        }
    }

    // The stable sort keeps file order within a column, so the copy step leaves the last one:
    // columns 3, 1, 3' become 1, 3, 3' and then 1, 3'.
    static void keepLastOfEachColumn(std::vector<Cell>& cells) {
        auto byCol = [](const Cell& a, const Cell& b) { return a.col < b.col; };
        std::stable_sort(cells.begin(), cells.end(), byCol);
        size_t out = 0;
        for (const Cell& c : cells) {
            if (out > 0 && cells[out - 1].col == c.col)
                cells[out - 1] = c;
            else
                cells[out++] = c;
        }
        cells.resize(out);
    }

    // Inline texts repeat (units, kinds) and the workbook's string pool is a large table;
    // a small cache of ids in front of it saves most trips there for those. The others
    // (codes, names) are new to the pool, and finding that out costs a cache miss in its
    // table each: the row's texts are gathered and their slots fetched together, so the
    // misses overlap instead of following one another.
    void deferText(std::string_view s) {
        // The text is copied into the row buffer because m_text is reused by the next cell; the
        // hash is filled in by resolveTexts.
        m_pending.push_back({static_cast<uint32_t>(m_cells.size()),
                             static_cast<uint32_t>(m_rowText.size()),
                             static_cast<uint32_t>(s.size()), 0});
        m_rowText.append(s);
        // A row of huge texts would hold a second copy of them all until its end.
        if (m_rowText.size() > kMaxPendingBytes) m_resolveAfterCell = true;
    }

    // Two passes. The first hashes each text and tries a direct-mapped cache indexed by the hash's
    // low bits, a hit needing a slot in use, an equal hash and an equal pool text; on a miss the
    // pool slot is prefetched. The second interns the misses and puts their ids into the cache,
    // replacing what the slot held.
    void resolveTexts() {
        m_resolveAfterCell = false;
        if (m_pending.empty()) return;
        StringPool& pool = m_ws.workbook().strings();
        // The cache is allocated on first use, so a sheet without inline texts never pays for it.
        if (m_textCache.empty()) m_textCache.resize(kTextCacheSize);
        auto text = [&](const PendingText& p) {
            return std::string_view(m_rowText.data() + p.offset, p.size);
        };
        for (PendingText& p : m_pending) {
            p.hash = StringPool::hash(text(p));
            const TextCacheEntry& e = m_textCache[p.hash & (kTextCacheSize - 1)];
            if (e.id != kNoText && e.hash == p.hash && pool.get(e.id) == text(p)) {
                m_cells[p.cell].text = e.id;
                // size is no longer needed once resolved, so it doubles as the resolved mark.
                p.size = kResolved;
            } else {
                pool.prefetch(p.hash);
            }
        }
        for (const PendingText& p : m_pending) {
            if (p.size == kResolved) continue;
            TextCacheEntry& e = m_textCache[p.hash & (kTextCacheSize - 1)];
            // intern takes the hash already computed and gives the id, whether the text is new to
            // the pool or not.
            e.id = pool.intern(text(p), p.hash);
            e.hash = p.hash;
            m_cells[p.cell].text = e.id;
        }
        m_pending.clear();
        m_rowText.clear();
    }

    // min and max must parse with 1 <= min <= max and min within the sheet; max is cut to the last
    // column, so min=2 max=20000 covers 2 to 16384. A column with no width, style or hidden flag
    // is not stored.
    void column(const char** atts) {
        auto lo = longAttr(attr(atts, "min"));
        auto hi = longAttr(attr(atts, "max"));
        if (!lo || !hi || *lo < 1 || *lo > kMaxCols || *hi < *lo) return;
        long last = std::min<long>(*hi, kMaxCols);
        ColumnInfo info;
        if (auto w = doubleAttr(attr(atts, "width")); w && *w >= 0 && *w <= 256)
            info.width = shownWidth(*w);
        info.style = styleFor(attr(atts, "style"));
        info.hidden = boolAttr(attr(atts, "hidden"), false);
        if (info == ColumnInfo{}) return;
        m_ws.setColumns(static_cast<int>(*lo), static_cast<int>(last), info);
    }

    // Each margin is taken only within [0, 50); a missing or out-of-range one keeps its current
    // value.
    void margins(const char** atts) {
        PageSetup& p = m_ws.pageSetup;
        auto set = [&](const char* name, double& dst) {
            if (auto v = doubleAttr(attr(atts, name)); v && *v >= 0 && *v < 50) dst = *v;
        };
        set("left", p.marginLeft);
        set("right", p.marginRight);
        set("top", p.marginTop);
        set("bottom", p.marginBottom);
        set("header", p.marginHeader);
        set("footer", p.marginFooter);
    }

    // Any orientation but "landscape" is portrait; numeric settings out of their ranges leave the
    // current values.
    void pageSetup(const char** atts) {
        PageSetup& p = m_ws.pageSetup;
        if (const char* o = attr(atts, "orientation"))
            p.orientation =
                std::string_view(o) == "landscape" ? Orientation::Landscape : Orientation::Portrait;
        if (auto v = longAttr(attr(atts, "paperSize")); v && *v > 0 && *v < 256)
            p.paperSize = static_cast<int>(*v);
        if (auto v = longAttr(attr(atts, "scale")); v && *v >= 10 && *v <= 400)
            p.scale = static_cast<int>(*v);
        if (auto v = longAttr(attr(atts, "fitToWidth")); v && *v >= 0 && *v <= 32767)
            p.fitWidth = static_cast<int>(*v);
        if (auto v = longAttr(attr(atts, "fitToHeight")); v && *v >= 0 && *v <= 32767)
            p.fitHeight = static_cast<int>(*v);
    }

    // Texts are resolved first so that the copied cells carry pool ids. Growing the rows charges
    // every added row to the shared budget, gaps too: from 10 rows to row 15 costs 5.
    void flushRow() {
        resolveTexts();
        if (m_cells.empty()) return;
        auto& rows = m_ws.rawRows();
        if (rows.size() < static_cast<size_t>(m_row)) {
            m_ctx.rowBudget -= m_row - static_cast<int64_t>(rows.size());
            if (m_ctx.rowBudget < 0) fail("的行数过多，工作簿超出可读取的范围");
            rows.resize(m_row);
        }
        auto byCol = [](const Cell& a, const Cell& b) { return a.col < b.col; };
        std::vector<Cell>& dst = rows[m_row - 1];
        bool ordered = std::is_sorted(m_cells.begin(), m_cells.end(), byCol) &&
                       std::adjacent_find(m_cells.begin(), m_cells.end(), [](auto& a, auto& b) {
                           return a.col == b.col;
                       }) == m_cells.end();
        // The common case: the row is new and its cells are ordered with one per column. The row
        // may already hold cells when a row number repeats or a cell stood outside its row
        // element.
        if (dst.empty() && ordered) {
            dst.assign(m_cells.begin(), m_cells.end());
        } else {
            // Repeated or unordered cells: the last one written for a column wins.
            dst.insert(dst.end(), m_cells.begin(), m_cells.end());
            keepLastOfEachColumn(dst);
            dst.shrink_to_fit();
        }
        m_cells.clear();
    }

    // Overlapping merges make Excel repair the file; the first one (by row) stands.
    void mergeRanges() {
        // Overlaps among the collected merges are settled by addMergesKeepingFirst.
        addMergesKeepingFirst(m_ws, std::move(m_merges));
        m_merges.clear();
    }

    Worksheet& m_ws;
    SheetContext& m_ctx;
    const std::filesystem::path& m_file;

    int m_row = 0;              // current row (1-based); 0 before the first
    int m_col = 0;              // column of the last cell seen in the row
    std::vector<Cell> m_cells;  // the current row's cells

    bool m_inCell = false, m_inV = false, m_inF = false, m_inT = false, m_inPhonetic = false;
    bool m_hasValue = false, m_hasFormula = false;
    Kind m_kind = Kind::Number;
    int m_cellRow = 0, m_cellCol = 0;
    uint32_t m_cellStyle = 0;
    std::string m_text;
    std::string m_formula;  // the formula's text, for cells with a text result

    // id kNoText marks a slot that holds nothing yet.
    struct TextCacheEntry {
        uint32_t id = kNoText;
        uint32_t hash = 0;
    };
    // A text cell of the current row whose pool id is still to be found.
    struct PendingText {
        uint32_t cell;    // index in m_cells
        uint32_t offset;  // the text in m_rowText
        uint32_t size;
        uint32_t hash;
    };
    static constexpr uint32_t kResolved = UINT32_MAX;
    // Pending row text above this many bytes is resolved after each cell instead of at the row's
    // end.
    static constexpr size_t kMaxPendingBytes = 1u << 20;
    std::vector<PendingText> m_pending;
    std::string m_rowText;
    bool m_resolveAfterCell = false;
    // A power of two, so masking the hash gives the slot.
    static constexpr size_t kTextCacheSize = 4096;
    static constexpr uint32_t kNoText = UINT32_MAX;
    std::vector<TextCacheEntry> m_textCache;

    std::vector<Range> m_merges;
    bool m_sawView = false;
    bool m_inSheetData = false;
    // Depth of nested customSheetViews; non-zero means skipping.
    int m_customViews = 0;
    std::string m_header, m_footer;
    // The header or footer buffer text events go to, or null outside them.
    std::string* m_hf = nullptr;
};

}  // namespace

// Reads "YYYY-MM-DD", optionally with "THH:MM" and then ":SS" with a fraction and a zone mark; the
// zone is not applied. In the 1900 system 1900-03-01 is 61 days after 1899-12-30 and stays 61.
std::optional<double> isoToSerial(std::string_view s, bool date1904) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double sec = 0;
    auto num = [&](size_t pos, size_t len, int& out) {
        // Digits only: from_chars would take "-1" as an hour.
        if (pos + len > s.size() || s[pos] < '0' || s[pos] > '9') return false;
        auto [p, ec] = std::from_chars(s.data() + pos, s.data() + pos + len, out);
        return ec == std::errc() && p == s.data() + pos + len;
    };
    // num bounds-checks its own field, so reading the year before the size check cannot overrun.
    if (!num(0, 4, y) || s.size() < 10 || s[4] != '-' || !num(5, 2, mo) || s[7] != '-' ||
        !num(8, 2, d))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
    if (s.size() > 10) {
        // Hours and minutes need the string to reach 16 characters; a zone right after the minutes
        // is refused.
        if (s[10] != 'T' || !num(11, 2, h) || s.size() < 16 || s[13] != ':' || !num(14, 2, mi))
            return std::nullopt;
        if (s.size() > 16) {
            if (s[16] != ':') return std::nullopt;
            // The seconds run up to a zone mark: "15.5+02:00" gives 15.5.
            size_t end = s.find_first_of("Z+-", 17);
            std::string_view secs = s.substr(17, end == std::string_view::npos ? end : end - 17);
            auto [p, ec] = std::from_chars(secs.data(), secs.data() + secs.size(), sec);
            if (ec != std::errc() || p != secs.data() + secs.size()) return std::nullopt;
        }
    }
    // Hour 24 and seconds up to 60.999 are let through.
    if (h > 24 || mi > 59 || sec < 0 || sec >= 61) return std::nullopt;
    int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    double serial;
    if (date1904) {
        serial = static_cast<double>(days - daysFromCivil(1904, 1, 1));
    } else {
        serial = static_cast<double>(days - daysFromCivil(1899, 12, 30));
        // Excel counts the nonexistent 1900-02-29, so serials before March 1900 are one less.
        if (serial < 61) serial -= 1;
    }
    // The time adds a fraction of a day: 12:00 adds 0.5.
    return serial + (h * 3600 + mi * 60 + sec) / 86400.0;
}

// Throws when the part is missing. The budgets are noted before parsing so that the callback given
// to parseLargePart can restore them, together with a fresh sheet of the same name and a new
// handler, and parsing begins again from the same state.
void readWorksheet(ZipReader& zip, const std::string& part, Worksheet& ws, SheetContext& ctx) {
    if (!zip.has(part))
        throw FileError(zip.file(), "工作簿缺少工作表“" + ws.name() + "”的数据部件 " + part);
    const int64_t budget = ctx.rowBudget;
    const int64_t blankStyleBudget = ctx.blankStyleBudget;
    // Re-made in place on a restart, so the reference the parser holds stays good.
    std::optional<SheetHandler> h(std::in_place, ws, ctx, zip.file());
    parseLargePart(zip, part, *h, [&] {
        ws = Worksheet(ws.workbook(), ws.name());
        ctx.rowBudget = budget;
        ctx.blankStyleBudget = blankStyleBudget;
        h.emplace(ws, ctx, zip.file());
    });
    h->finish();
}

}  // namespace tandorel::sheet::xlsx
