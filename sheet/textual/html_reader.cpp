/*
 * Reads the tables of an HTML page, already converted to UTF-8, into one new worksheet, using
 * libxml2's SAX push parser. PageReader gets start, end and text callbacks. Each top-level table
 * becomes a grid of cells that starts on the next free row. A table nested in a cell becomes lines
 * of that cell's text, and text outside tables becomes one row per block. CSS gathered from
 * <style> elements is read when a cell starts and combined with class and inline styles for number
 * formats and mso-ignore. BusyColumns tracks rowspans so later rows skip covered columns, and each
 * table's merges are clipped to its last row when it closes.
 */
#include "sheet/textual/html_reader.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <unordered_map>
#include <vector>

#include "sheet/biff/text_codec.h"
#include "sheet/io.h"
#include "sheet/merge_ranges.h"
#include "sheet/textual/text_input.h"

namespace tandorel::sheet::textual {

namespace {

namespace fs = std::filesystem;

// Only ASCII letters are lowered; UTF-8 bytes pass unchanged, which is enough for tag, attribute
// and property names.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Cuts the five HTML blank characters from both ends; a text of blanks only gives an empty view.
std::string_view trim(std::string_view s) {
    const char* blanks = " \t\r\n\f";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// ---- the little CSS that Excel's pages use ----------------------------------

// What a style rule or style attribute says about a cell.
struct CellCss {
    // Set only when a rule names a format, so a later rule without one keeps an earlier rule's
    // format.
    std::optional<std::string> numberFormat;
    bool ignoreColspan = false;
    bool ignoreRowspan = false;
};

// Gives the value of one hex digit, or -1 so callers can stop a run of digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A CSS value with its quotes removed and its escapes resolved: Excel writes format codes
// as "\#\,\#\#0\.00" and quote marks inside them as \0022.
std::string cssValue(std::string_view raw) {
    // A value opened by a quote ends at the matching quote; without one, the whole value is read
    // and trimmed at the end, so the blanks a quoted value holds are kept.
    raw = trim(raw);
    char quote = 0;
    if (!raw.empty() && (raw.front() == '"' || raw.front() == '\'')) {
        quote = raw.front();
        raw.remove_prefix(1);
    }
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (quote && c == quote) break;
        if (c != '\\' || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        // A backslash before a non-hex character keeps that character: "\#\,\#\#0\.00" becomes
        // "#,##0.00".
        ++i;
        if (hexDigit(raw[i]) < 0) {
            out += raw[i];
            continue;
        }
        // Up to six hex digits make one code point, and one blank after them only ends the escape:
        // "\0022 " gives 0x22, a single quote mark, and the blank is dropped.
        char32_t cp = 0;
        size_t k = 0;
        for (; k < 6 && i + k < raw.size() && hexDigit(raw[i + k]) >= 0; ++k)
            cp = cp * 16 + static_cast<char32_t>(hexDigit(raw[i + k]));
        i += k - 1;
        if (i + 1 < raw.size() && (raw[i + 1] == ' ' || raw[i + 1] == '\t')) ++i;
        // NUL, surrogates and values past U+10FFFF turn into U+FFFD, so the output stays valid
        // UTF-8.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        biff::appendUtf8(out, cp);
    }
    return quote ? out : std::string(trim(out));
}

// Declarations split at semicolons outside quotes and escapes.
void readDeclarations(std::string_view block, CellCss& css) {
    // The loop runs one step past the end and reads a ';' there, so a last declaration with no
    // semicolon is still read.
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i <= block.size(); ++i) {
        char c = i < block.size() ? block[i] : ';';
        // A backslash skips the next character, so an escaped quote or semicolon neither opens a
        // quote nor ends a declaration.
        if (c == '\\') {
            ++i;
            continue;
        }
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c != ';') continue;
        std::string_view decl = block.substr(start, std::min(i, block.size()) - start);
        start = i + 1;
        size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string property = lower(trim(decl.substr(0, colon)));
        std::string_view value = decl.substr(colon + 1);
        // Property names are compared lowercased; the value goes to formatFromName after its
        // escapes are resolved.
        if (property == "mso-number-format") {
            css.numberFormat = formatFromName(cssValue(value));
        } else if (property == "mso-ignore") {
            // mso-ignore may list several words; each flag is only ever turned on here, never off.
            const std::string v = lower(value);
            css.ignoreColspan = css.ignoreColspan || v.find("colspan") != std::string::npos;
            css.ignoreRowspan = css.ignoreRowspan || v.find("rowspan") != std::string::npos;
        }
    }
}

// A format in `from` replaces the one in `into`, while the ignore flags add up, so the order of
// merging decides only the format.
void mergeInto(CellCss& into, const CellCss& from) {
    if (from.numberFormat) into.numberFormat = from.numberFormat;
    into.ignoreColspan = into.ignoreColspan || from.ignoreColspan;
    into.ignoreRowspan = into.ignoreRowspan || from.ignoreRowspan;
}

// Rules for td/th and for classes, from a <style> sheet. Other selectors do not reach a
// cell's value and are passed over.
struct StyleSheet {
    // Rules whose selector is plain td or th; every cell starts from these.
    CellCss cells;
    // Keyed by lowercased class name without the dot.
    std::unordered_map<std::string, CellCss> classes;

    // Comments are cut first and HTML comment markers dropped, so a sheet wrapped in <!-- -->
    // still splits at its braces.
    void read(std::string_view text) {
        std::string plain;
        plain.reserve(text.size());
        for (size_t i = 0; i < text.size();) {
            if (text.compare(i, 2, "/*") == 0) {
                size_t end = text.find("*/", i + 2);
                i = end == std::string_view::npos ? text.size() : end + 2;
            } else if (text.compare(i, 4, "<!--") == 0) {
                i += 4;
            } else if (text.compare(i, 3, "-->") == 0) {
                i += 3;
            } else {
                plain += text[i++];
            }
        }
        std::string_view rest = plain;
        for (;;) {
            size_t open = rest.find('{');
            if (open == std::string_view::npos) return;
            size_t close = rest.find('}', open);
            // An unclosed block runs to the end of the text and is the last one read.
            if (close == std::string_view::npos) close = rest.size();
            std::string_view selectors = rest.substr(0, open);
            CellCss css;
            readDeclarations(rest.substr(open + 1, close - open - 1), css);
            while (!selectors.empty()) {
                size_t comma = selectors.find(',');
                std::string sel = lower(trim(selectors.substr(0, comma)));
                selectors = comma == std::string_view::npos ? std::string_view{}
                                                            : selectors.substr(comma + 1);
                if (sel == "td" || sel == "th") {
                    mergeInto(cells, css);
                    continue;
                }
                // "td.money" is cut to ".money"; only a lone class passes, so ".a .b" or
                // ".a:hover" are skipped.
                if (sel.starts_with("td.") || sel.starts_with("th.")) sel.erase(0, 2);
                if (sel.size() > 1 && sel[0] == '.' &&
                    sel.find_first_of(" >+~:[.", 1) == std::string::npos)
                    mergeInto(classes[sel.substr(1)], css);
            }
            if (close >= rest.size()) return;
            rest.remove_prefix(close + 1);
        }
    }
};

// ---- text as a browser shows it ---------------------------------------------

bool isHtmlSpace(char c) {
    // Only these five count as blanks; a no-break space is text and is kept, except at the ends by
    // take().
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Collects a cell's (or a loose line's) text: runs of blanks shown as one space, none at
// the start of a line, <br> as a line break.
class TextCollector {
public:
    // A pending blank becomes one space only before a later character and not at a line start, so
    // blanks before a line break or at the end are never added here.
    void append(std::string_view s) {
        for (char c : s) {
            if (isHtmlSpace(c)) {
                m_space = true;
                continue;
            }
            if (m_space && !m_text.empty() && m_text.back() != '\n') add(' ');
            m_space = false;
            add(c);
        }
    }
    void lineBreak() {
        m_space = false;
        add('\n');
    }
    // The text with blank lines and spaces (and no-break spaces, which pages use to pad
    // empty cells) cut from both ends.
    std::string take() {
        // Blanks and no-break spaces are cut in turns until neither is left at an end: " \xC2\xA0
        // x" comes out as "x".
        std::string_view t = m_text;
        for (bool cut = true; cut;) {
            cut = false;
            while (!t.empty() && (t.front() == ' ' || t.front() == '\n'))
                t.remove_prefix(1), cut = true;
            while (!t.empty() && (t.back() == ' ' || t.back() == '\n'))
                t.remove_suffix(1), cut = true;
            if (t.starts_with("\xC2\xA0")) t.remove_prefix(2), cut = true;
            if (t.ends_with("\xC2\xA0")) t.remove_suffix(2), cut = true;
        }
        std::string out(t);
        // Spaces left before a line break are not shown either.
        for (size_t p; (p = out.find(" \n")) != std::string::npos;) out.erase(p, 1);
        m_text.clear();
        m_space = false;
        m_full = false;
        return out;
    }
    bool empty() const { return m_text.empty(); }
    bool endsLine() const { return m_text.empty() || m_text.back() == '\n'; }

private:
    // The cut falls between characters, never inside one.
    void add(char c) {
        // Once the text has kMaxCellBytes bytes, the next byte that starts a character sets
        // m_full, while continuation bytes still go in, so the last character stays whole; m_full
        // holds until take().
        if (m_text.size() >= kMaxCellBytes && (static_cast<unsigned char>(c) & 0xC0) != 0x80)
            m_full = true;
        if (!m_full) m_text += c;
    }
    std::string m_text;
    bool m_space = false;
    bool m_full = false;
};

// ---- attributes --------------------------------------------------------------

const char* attribute(const xmlChar** atts, std::string_view name, bool* present = nullptr) {
    // The name must be given lowercased, as attribute names are lowered before comparing. An
    // attribute with no value gives "", and `present` tells that apart from a missing one.
    if (present) *present = false;
    for (; atts && *atts; atts += 2) {
        if (lower(reinterpret_cast<const char*>(atts[0])) == name) {
            if (present) *present = true;
            return atts[1] ? reinterpret_cast<const char*>(atts[1]) : "";
        }
    }
    return nullptr;
}

// A span as browsers read it: leading digits; none, 0 or nonsense count as 1; capped as
// HTML caps them.
int span(const char* value, int cap) {
    // Digits are read up to the first non-digit and capped at each step, so the value cannot
    // overflow: "3abc" gives 3, "abc" or "0" give 1, "99999" with cap 1000 gives 1000.
    if (!value) return 1;
    std::string_view v = trim(value);
    long n = 0;
    size_t i = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        n = std::min<long>(n * 10 + (v[i] - '0'), cap);
    return n < 1 ? 1 : static_cast<int>(n);
}

// ---- the page ----------------------------------------------------------------

// Per column, the last row that a cell from a row above still covers; finds the first
// free column of a row in logarithmic time (a page can keep thousands of columns busy for
// thousands of rows, and each row's cells must step past them).
class BusyColumns {
public:
    // Columns first..last are covered down to `row`.
    void cover(int first, int last, int row) {
        // The tree is only allocated on the first cover, so a table without rowspans costs nothing
        // here.
        if (m_min.empty()) {
            m_min.assign(2 * kLeaves, 0);
            m_raise.assign(2 * kLeaves, 0);
        }
        cover(1, 1, kLeaves, first, last, row);
    }
    // The first column at or after `col` that no cell from above covers in `row`;
    // kMaxCols + 1 when there is none.
    int firstFree(int col, int row) {
        // Before any cover no column is busy, so `col` itself is free.
        if (m_min.empty()) return col;
        const int c = firstFree(1, 1, kLeaves, col, row);
        return c < 0 ? kMaxCols + 1 : c;
    }

private:
    // Leaves are columns 1..kLeaves and node 1 is the root; a perfect tree of that many leaves
    // needs 2 * kLeaves slots.
    static constexpr int kLeaves = kMaxCols;  // a power of two
    static_assert((kLeaves & (kLeaves - 1)) == 0);

    // Raising only ever grows a row, so a shorter span cannot shrink the cover of a longer one.
    void raise(int node, int row) {
        m_min[node] = std::max(m_min[node], row);
        m_raise[node] = std::max(m_raise[node], row);
    }
    // A pending raise is passed down only when a search or update goes below this node.
    void pushDown(int node) {
        if (m_raise[node] == 0) return;
        raise(2 * node, m_raise[node]);
        raise(2 * node + 1, m_raise[node]);
        m_raise[node] = 0;
    }
    // Updates whole nodes in range lazily, then recomputes a node's least row from its two
    // children.
    void cover(int node, int lo, int hi, int first, int last, int row) {
        if (last < lo || hi < first) return;
        if (first <= lo && hi <= last) {
            raise(node, row);
            return;
        }
        pushDown(node);
        const int mid = (lo + hi) / 2;
        cover(2 * node, lo, mid, first, last, row);
        cover(2 * node + 1, mid + 1, hi, first, last, row);
        m_min[node] = std::min(m_min[2 * node], m_min[2 * node + 1]);
    }
    // A subtree whose least covered row is at or past `row` is fully busy and skipped. Left
    // children are tried first, so the lowest free column wins: after cover(2, 4, 5), firstFree(2,
    // 3) gives 5 and firstFree(2, 6) gives 2.
    int firstFree(int node, int lo, int hi, int col, int row) {
        if (hi < col || m_min[node] >= row) return -1;
        if (lo == hi) return lo;
        pushDown(node);
        const int mid = (lo + hi) / 2;
        const int left = firstFree(2 * node, lo, mid, col, row);
        return left >= 0 ? left : firstFree(2 * node + 1, mid + 1, hi, col, row);
    }

    std::vector<int> m_min, m_raise;  // per tree node: least row covered, pending raise
};

// State of one top-level table while it is read; nested tables do not get one.
struct Table {
    int top = 1;  // sheet row of the table's first row
    int row = 0;  // current sheet row, 0 before the first
    int col = 1;  // next column to try in the current row
    bool rowOpen = false;
    int lastRow = 0;  // last sheet row the table's own rows reached
    BusyColumns busy;
    std::vector<Range> merges;
};

// A cell's attributes are kept from its start tag until its end, when its text is known.
struct CellStart {
    CellCss css;
    int colspan = 1, rowspan = 1;
    std::optional<std::string> str;  // x:str
    std::optional<std::string> num;  // x:num
};

class PageReader {
public:
    PageReader(Workbook& book, Worksheet& ws, const fs::path& file)
        : m_book(book), m_ws(ws), m_file(file) {}

    // The handler is zeroed first, so each callback not set here stays null and is not called.
    void parse(std::string_view utf8) {
        htmlSAXHandler sax;
        std::memset(&sax, 0, sizeof sax);
        sax.startElement = &PageReader::onStart;
        sax.endElement = &PageReader::onEnd;
        sax.characters = &PageReader::onText;
        sax.cdataBlock = &PageReader::onText;
        // A page's faults are the exporter's, not the user's: they are recovered from
        // silently rather than printed.
        sax.warning = &PageReader::onDiagnostic;
        sax.error = &PageReader::onDiagnostic;
        sax.fatalError = &PageReader::onDiagnostic;
        htmlParserCtxtPtr ctxt =
            htmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
        if (!ctxt) throw FileError(m_file, "内存不足，无法读取网页表格");
        m_ctxt = ctxt;
        // The page is UTF-8 by now; the charset its <meta> declares was already applied
        // and must not be applied a second time.
        htmlCtxtUseOptions(ctxt, HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                     HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC);
        // The page goes to the parser in 1 MB pieces, with the last one marked as the end. The
        // do-while makes even an empty page one final call.
        constexpr size_t kChunk = 1 << 20;
        size_t pos = 0;
        do {
            size_t n = std::min(kChunk, utf8.size() - pos);
            bool last = pos + n == utf8.size();
            htmlParseChunk(ctxt, utf8.data() + pos, static_cast<int>(n), last ? 1 : 0);
            pos += n;
        } while (pos < utf8.size() && !m_failure);
        htmlFreeParserCtxt(ctxt);
        m_ctxt = nullptr;
        if (m_failure) std::rethrow_exception(m_failure);
        while (!m_tables.empty()) endTable();
        flushLoose();
    }

    bool sawTable() const { return m_sawTable; }

private:
    // Exceptions must not cross libxml2's frames: the first is kept and the parse stopped.
    template <class Fn>
    static void guarded(void* ud, Fn&& fn) {
        // Once a failure is stored, all later callbacks return at once, so only the first
        // exception is rethrown by parse().
        auto* self = static_cast<PageReader*>(ud);
        if (self->m_failure) return;
        try {
            fn(*self);
        } catch (...) {
            self->m_failure = std::current_exception();
            xmlStopParser(self->m_ctxt);
        }
    }
    static void onStart(void* ud, const xmlChar* name, const xmlChar** atts) {
        guarded(ud,
                [&](PageReader& r) { r.start(lower(reinterpret_cast<const char*>(name)), atts); });
    }
    static void onEnd(void* ud, const xmlChar* name) {
        guarded(ud, [&](PageReader& r) { r.end(lower(reinterpret_cast<const char*>(name))); });
    }
    static void onText(void* ud, const xmlChar* s, int len) {
        guarded(ud, [&](PageReader& r) {
            r.text(std::string_view(reinterpret_cast<const char*>(s), static_cast<size_t>(len)));
        });
    }

    static void onDiagnostic(void*, const char*, ...) {}

    static bool isHidden(const std::string& name) {
        return name == "head" || name == "title" || name == "script" || name == "style" ||
               name == "noscript" || name == "template" || name == "select";
    }
    static bool isBlock(const std::string& n) {
        return n == "p" || n == "div" || n == "br" || n == "li" || n == "ul" || n == "ol" ||
               n == "h1" || n == "h2" || n == "h3" || n == "h4" || n == "h5" || n == "h6" ||
               n == "hr" || n == "pre" || n == "form" || n == "center" || n == "blockquote" ||
               n == "dl" || n == "dt" || n == "dd" || n == "body" || n == "address";
    }

    TextCollector& collector() { return m_cellOpen ? m_cellText : m_loose; }

    // m_inStyle is set before the hidden check so that text() can collect the CSS of a style
    // element, which is itself hidden.
    void start(const std::string& name, const xmlChar** atts) {
        if (name == "style") m_inStyle = true;
        if (m_hidden || isHidden(name)) {
            // Each element inside a hidden one is counted too, and end() counts them back down.
            ++m_hidden;
            return;
        }
        if (name == "table") {
            m_sawTable = true;
            if (!m_tables.empty()) {
                // A table inside a cell is shown inside that cell: its rows as lines.
                ++m_nested;
                if (m_cellOpen && !m_cellText.endsLine()) m_cellText.lineBreak();
                return;
            }
            flushLoose();
            Table t;
            t.top = m_nextRow;
            m_tables.push_back(std::move(t));
            return;
        }
        if (m_nested) {
            if (!m_cellOpen) return;
            // Rows and blocks of a nested table start a new line in the cell, and its cells are
            // set one space apart.
            if (name == "tr" || name == "br" || isBlock(name)) {
                if (!m_cellText.endsLine()) m_cellText.lineBreak();
            } else if ((name == "td" || name == "th") && !m_cellText.endsLine()) {
                m_cellText.append(" ");
            }
            return;
        }
        if (!m_tables.empty()) {
            if (name == "tr") {
                startRow();
            } else if (name == "td" || name == "th") {
                startCell(atts);
            } else if (name == "caption") {
                // A caption takes a row of its own as one cell with no attributes; its end tag
                // ends that row.
                startRow();
                startCell(nullptr);
            } else if (m_cellOpen && name == "br") {
                m_cellText.lineBreak();
            } else if (m_cellOpen && isBlock(name) && !m_cellText.endsLine()) {
                m_cellText.lineBreak();
            }
            return;
        }
        // Outside tables a block element ends the current line of loose text, which becomes one
        // row.
        if (isBlock(name)) flushLoose();
    }

    // While hidden, each end tag only lowers the depth; the style flag is cleared when the style
    // element closes.
    void end(const std::string& name) {
        if (m_hidden) {
            --m_hidden;
            if (name == "style") m_inStyle = false;
            return;
        }
        if (name == "table") {
            if (m_nested) {
                --m_nested;
                if (m_cellOpen && !m_cellText.endsLine()) m_cellText.lineBreak();
            } else if (!m_tables.empty()) {
                endTable();
            }
            return;
        }
        if (m_nested) {
            if (m_cellOpen && (name == "tr" || isBlock(name)) && !m_cellText.endsLine())
                m_cellText.lineBreak();
            return;
        }
        if (!m_tables.empty()) {
            if (name == "td" || name == "th") {
                endCell();
            } else if (name == "tr") {
                endRow();
            } else if (name == "caption") {
                endRow();
            } else if (m_cellOpen && isBlock(name) && !m_cellText.endsLine()) {
                m_cellText.lineBreak();
            }
            return;
        }
        if (isBlock(name)) flushLoose();
    }

    // Style text is kept up to about 4 MB, whatever element it lies in.
    void text(std::string_view s) {
        if (m_inStyle) {
            if (m_css.size() < (4u << 20)) m_css.append(s);
            return;
        }
        if (m_hidden) return;
        // Text inside a table but outside any cell is not shown.
        if (!m_tables.empty() && !m_cellOpen) return;  // blanks between rows and cells
        collector().append(s);
    }

    // Called at every cell start, so a style sheet that appears before a cell takes effect from
    // that cell on.
    void styleSheetReady() {
        if (!m_css.empty()) {
            m_styles.read(m_css);
            m_css.clear();
        }
    }

    // Row numbers come from m_nextRow, a table's top or a row step, so checking each new row is
    // enough to stop at the sheet's limit.
    void takeRow(int row) {
        if (row > kMaxRows)
            throw FileError(m_file,
                            "网页表格超过 " + std::to_string(kMaxRows) + " 行，Excel 工作表放不下");
    }

    // A line that is empty after take() uses no row.
    void flushLoose() {
        if (m_loose.empty()) return;
        std::string line = m_loose.take();
        if (line.empty()) return;
        takeRow(m_nextRow);
        placeText(m_ws, m_nextRow, 1, line);
        ++m_nextRow;
    }

    void startRow() {
        Table& t = m_tables.back();
        if (m_cellOpen) endCell();
        // The first row sits at the table's top and each later one below it, even when a row holds
        // no cells.
        t.row = t.row == 0 ? t.top : t.row + 1;
        takeRow(t.row);
        t.col = 1;
        t.rowOpen = true;
        t.lastRow = std::max(t.lastRow, t.row);
    }

    void endRow() {
        if (m_cellOpen) endCell();
        if (!m_tables.empty()) m_tables.back().rowOpen = false;
    }

    // Spans are capped at 1000 columns and 65534 rows before any arithmetic on them.
    void startCell(const xmlChar** atts) {
        styleSheetReady();
        if (m_cellOpen) endCell();
        // A cell outside any tr opens a row for itself.
        if (!m_tables.back().rowOpen) startRow();
        m_cell = CellStart{};
        // Later sources win for the number format: td/th rules first, then each class in the order
        // the attribute lists them, then the inline style.
        m_cell.css = m_styles.cells;
        if (const char* cls = attribute(atts, "class")) {
            std::string_view rest = cls;
            while (!rest.empty()) {
                size_t b = rest.find_first_not_of(" \t\r\n\f");
                if (b == std::string_view::npos) break;
                rest.remove_prefix(b);
                size_t e = rest.find_first_of(" \t\r\n\f");
                auto found = m_styles.classes.find(lower(rest.substr(0, e)));
                if (found != m_styles.classes.end()) mergeInto(m_cell.css, found->second);
                rest = e == std::string_view::npos ? std::string_view{} : rest.substr(e);
            }
        }
        if (const char* style = attribute(atts, "style")) {
            CellCss own;
            readDeclarations(style, own);
            mergeInto(m_cell.css, own);
        }
        m_cell.colspan = span(attribute(atts, "colspan"), 1000);
        m_cell.rowspan = span(attribute(atts, "rowspan"), 65534);
        // `present` tells an empty x:str or x:num, which means the shown text, from a missing one.
        bool present = false;
        if (const char* s = attribute(atts, "x:str", &present); present) m_cell.str = s;
        if (const char* n = attribute(atts, "x:num", &present); present) m_cell.num = n;
        m_cellOpen = true;
    }

    // A cell that is no longer open is not placed a second time, since each path that closes a
    // table or row calls this.
    void endCell() {
        if (!m_cellOpen) return;
        m_cellOpen = false;
        Table& t = m_tables.back();
        const int row = t.row;
        // A column already past the sheet skips the search, so the throw below reports it.
        int col = t.col > kMaxCols ? t.col : t.busy.firstFree(t.col, row);
        if (col > kMaxCols)
            throw FileError(m_file,
                            "网页表格超过 " + std::to_string(kMaxCols) + " 列，Excel 工作表放不下");
        // Example: colspan 3 starting at column 2 ends at column 4, and the next cell tries column
        // 5.
        const int lastCol = std::min(col + m_cell.colspan - 1, kMaxCols);
        const int lastRow = std::min(row + m_cell.rowspan - 1, kMaxRows);
        // Later cells of this row start after it anyway.
        if (lastRow > row) t.busy.cover(col, lastCol, lastRow);
        t.col = lastCol + 1;
        const bool across = lastCol > col && !m_cell.css.ignoreColspan;
        const bool down = lastRow > row && !m_cell.css.ignoreRowspan;
        if (across || down)
            t.merges.push_back({row, col, down ? lastRow : row, across ? lastCol : col});
        place(row, col, m_cellText.take());
    }

    // One style per distinct format string is made from style 0 and reused for every cell with
    // that format.
    void place(int row, int col, const std::string& shown) {
        const std::string format = m_cell.css.numberFormat.value_or("General");
        if (format != "General") {
            auto [it, added] = m_formatStyles.try_emplace(format, 0);
            if (added) {
                Style s = m_book.styles().get(0);
                s.numFmt = format;
                it->second = m_book.styles().intern(s);
            }
            m_ws.setStyleId(row, col, it->second);
        }
        // Excel marks its own pages' cells: x:str holds a text that would otherwise be
        // taken as a number, x:num the full value behind a rounded display.
        if (m_cell.str) {
            // An empty x:str or x:num value stands for the text the cell shows.
            const std::string& s = m_cell.str->empty() ? shown : *m_cell.str;
            if (!s.empty()) m_ws.setText(row, col, s);
            return;
        }
        if (m_cell.num) {
            std::string_view n = trim(m_cell.num->empty() ? shown : *m_cell.num);
            double v = 0;
            // The number must fill the whole trimmed text and be finite; otherwise the shown text
            // is placed with the usual entry rules.
            auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
            if (ec == std::errc() && ptr == n.data() + n.size() && std::isfinite(v)) {
                // Negative zero is stored as plain zero.
                m_ws.setNumber(row, col, v == 0 ? 0 : v);
                return;
            }
        }
        placeText(m_ws, row, col, shown);
    }

    // The cell still open is placed before the table is popped, since endCell() works on the
    // innermost table.
    void endTable() {
        if (m_cellOpen) endCell();
        Table t = std::move(m_tables.back());
        m_tables.pop_back();
        // A table without any row leaves the sheet and the next free row unchanged.
        if (t.lastRow == 0) return;
        // Spans reaching past the table's last row end with it, as browsers draw them.
        std::vector<Range> merges;
        for (Range r : t.merges) {
            r.lastRow = std::min(r.lastRow, t.lastRow);
            // A rowspan of 5 from row 3 in a table ending at row 4 becomes rows 3 to 4; a span cut
            // down to one cell is dropped.
            if (r.lastRow > r.firstRow || r.lastCol > r.firstCol) merges.push_back(r);
        }
        // Spans of a badly formed table can cross; the first stands.
        addMergesKeepingFirst(m_ws, std::move(merges));
        // Loose text or the next table starts on the row right after this one.
        m_nextRow = t.lastRow + 1;
    }

    Workbook& m_book;
    Worksheet& m_ws;
    const fs::path& m_file;
    htmlParserCtxtPtr m_ctxt = nullptr;
    std::exception_ptr m_failure;

    // Depth of open elements inside a hidden one; 0 outside.
    int m_hidden = 0;
    bool m_inStyle = false;
    std::string m_css;
    StyleSheet m_styles;
    // Number format string to the style id made for it.
    std::unordered_map<std::string, uint32_t> m_formatStyles;

    std::vector<Table> m_tables;
    // Depth of tables inside the current top-level table.
    int m_nested = 0;
    bool m_sawTable = false;
    // First sheet row not yet used by loose text or a finished table.
    int m_nextRow = 1;
    bool m_cellOpen = false;
    CellStart m_cell;
    TextCollector m_cellText;
    TextCollector m_loose;
};

}  // namespace

// Reads the charset a page declares, before the page is converted, from its first 8 KB lowercased;
// empty when none is found.
std::string declaredHtmlCharset(std::string_view bytes) {
    const std::string head = lower(bytes.substr(0, 8192));
    // Skips blanks, quotes and '=' after the keyword, then reads a name: "charset = 'gbk'" gives
    // "gbk".
    auto nameAt = [&](size_t p) {
        while (p < head.size() &&
               (head[p] == ' ' || head[p] == '"' || head[p] == '\'' || head[p] == '='))
            ++p;
        size_t e = p;
        while (e < head.size() &&
               (std::isalnum(static_cast<unsigned char>(head[e])) || head[e] == '-' ||
                head[e] == '_' || head[e] == '.' || head[e] == ':'))
            ++e;
        return head.substr(p, e - p);
    };
    for (size_t m = head.find("<meta"); m != std::string::npos; m = head.find("<meta", m + 5)) {
        size_t close = head.find('>', m);
        std::string_view tag = std::string_view(head).substr(
            m, close == std::string::npos ? std::string::npos : close - m);
        // Finding "charset" anywhere in the tag covers both <meta charset=...> and a content
        // attribute holding "text/html; charset=...". The first <meta> that names one wins.
        size_t c = tag.find("charset");
        if (c != std::string_view::npos) {
            std::string name = nameAt(m + c + 7);
            if (!name.empty()) return name;
        }
    }
    // The encoding of an XML declaration counts only when no <meta> gave a charset.
    if (head.starts_with("<?xml")) {
        size_t close = head.find("?>");
        size_t e = head.find("encoding");
        if (e != std::string::npos && e < close) return nameAt(e + 8);
    }
    return {};
}

std::unique_ptr<Workbook> readHtmlTables(std::string_view utf8, const fs::path& file) {
    auto book = std::make_unique<Workbook>();
    Worksheet& ws = book->addSheet(usableSheetName(*book, sheetNameFromFile(file)));
    PageReader reader(*book, ws, file);
    reader.parse(utf8);
    // A page without any table is not a table file, so the workbook is dropped even when loose
    // text was placed in it.
    if (!reader.sawTable()) return nullptr;
    return book;
}

}  // namespace tandorel::sheet::textual
