/*
 * Holds the in-memory workbook: cell addressing, styles and sheets. Each Worksheet keeps one
 * vector of cells per row, sorted by column, and cells store ids into the Workbook's string table
 * and StylePool rather than the text or style itself. Column formats live in two stores: single
 * columns in a hash map, and runs of equal columns in a span map keyed by first column. Reads
 * consult both stores, and columns() folds the spans into single entries. Workbook owns the sheets
 * in order plus an upper-cased name index, which addSheet, removeSheet and renameSheet keep in
 * step.
 */
#include "sheet/model.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <optional>

#include "sheet/text_util.h"

namespace tandorel::sheet {

namespace {

// Returned by reference for rows that do not exist, so callers always get a valid, empty vector.
const std::vector<Cell> kNoCells;
const ColumnInfo kDefaultColumn;
const RowInfo kDefaultRow;

// kMaxRows and kMaxCols bound every write path; reads outside them simply find nothing.
void checkCell(int row, int col) {
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols)
        throw ModelError("cell outside the sheet: row " + std::to_string(row) + ", column " +
                         std::to_string(col));
}

template <class T>
void hashCombine(size_t& seed, const T& v) {
    // Mixes each field into the seed in turn, so the same values in another order hash
    // differently.
    seed ^= std::hash<T>{}(v) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

std::string_view errorText(ErrorCode e) {
    switch (e) {
        case ErrorCode::Null: return "#NULL!";
        case ErrorCode::Div0: return "#DIV/0!";
        case ErrorCode::Value: return "#VALUE!";
        case ErrorCode::Ref: return "#REF!";
        case ErrorCode::Name: return "#NAME?";
        case ErrorCode::Num: return "#NUM!";
        case ErrorCode::NA: return "#N/A";
        case ErrorCode::GettingData: return "#GETTING_DATA";
    }
    // Reached only for a value outside the listed codes.
    return "#N/A";
}

// An exact, case-sensitive match against errorText, so each code round-trips: "#DIV/0!" gives
// Div0, while "#div/0!" gives nothing.
std::optional<ErrorCode> errorFromText(std::string_view t) {
    for (ErrorCode e : {ErrorCode::Null, ErrorCode::Div0, ErrorCode::Value, ErrorCode::Ref,
                        ErrorCode::Name, ErrorCode::Num, ErrorCode::NA, ErrorCode::GettingData})
        if (errorText(e) == t) return e;
    return std::nullopt;
}

// Base 26 with no zero digit: 28 gives rem 1 ("B"), then col 1 gives rem 0 ("A"), so the result is
// "AB".
std::string colName(int col) {
    std::string out;
    while (col > 0) {
        int rem = (col - 1) % 26;
        out.insert(out.begin(), static_cast<char>('A' + rem));
        col = (col - 1) / 26;
    }
    return out;
}

int colFromName(std::string_view name) {
    // More than three letters is never a column. The result is 0 for anything invalid or beyond
    // kMaxCols.
    if (name.empty() || name.size() > 3) return 0;
    int col = 0;
    for (char ch : name) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z') return 0;
        // "AB" gives 1 × 26 + 2 = 28, the inverse of colName.
        col = col * 26 + (ch - 'A' + 1);
    }
    return col <= kMaxCols ? col : 0;
}

std::string cellName(int row, int col) { return colName(col) + std::to_string(row); }

std::optional<std::pair<int, int>> parseCell(std::string_view a1) {
    size_t i = 0;
    if (i < a1.size() && a1[i] == '$') ++i;
    size_t letters = i;
    while (i < a1.size() && ((a1[i] >= 'A' && a1[i] <= 'Z') || (a1[i] >= 'a' && a1[i] <= 'z')))
        ++i;
    int col = colFromName(a1.substr(letters, i - letters));
    if (col == 0) return std::nullopt;
    if (i < a1.size() && a1[i] == '$') ++i;
    // At most seven digits are allowed, which keeps row from overflowing before the kMaxRows
    // check. "$C$3" gives row 3, column 3, while "C" with no row fails.
    if (i >= a1.size() || a1.size() - i > 7) return std::nullopt;
    int row = 0;
    for (; i < a1.size(); ++i) {
        if (a1[i] < '0' || a1[i] > '9') return std::nullopt;
        row = row * 10 + (a1[i] - '0');
    }
    if (row < 1 || row > kMaxRows) return std::nullopt;
    return std::make_pair(row, col);
}

std::string rangeName(const Range& r) {
    std::string a = cellName(r.firstRow, r.firstCol);
    // A one-cell range prints as a single cell name, which parseRange reads back.
    if (r.firstRow == r.lastRow && r.firstCol == r.lastCol) return a;
    return a + ":" + cellName(r.lastRow, r.lastCol);
}

std::optional<Range> parseRange(std::string_view a1) {
    size_t colon = a1.find(':');
    auto first = parseCell(a1.substr(0, colon));
    if (!first) return std::nullopt;
    auto last = first;
    if (colon != std::string_view::npos) last = parseCell(a1.substr(colon + 1));
    if (!last) return std::nullopt;
    // The corners are reordered, so "D5:B2" and "B2:D5" give the same range.
    Range r{std::min(first->first, last->first), std::min(first->second, last->second),
            std::max(first->first, last->first), std::max(first->second, last->second)};
    return r;
}

// ---- styles ---------------------------------------------------------------

size_t StyleHash::operator()(const Style& s) const noexcept {
    size_t h = 0;
    hashCombine(h, s.font.name);
    hashCombine(h, s.font.size);
    // The font flags and underline are packed into one int and hashed as a single value.
    hashCombine(h, (s.font.bold ? 1 : 0) | (s.font.italic ? 2 : 0) | (s.font.strike ? 4 : 0) |
                       (static_cast<int>(s.font.underline) << 3));
    hashCombine(h, s.font.color);
    hashCombine(h, s.fill.pattern);
    hashCombine(h, s.fill.fg);
    hashCombine(h, s.fill.bg);
    for (const Border* b : {&s.left, &s.right, &s.top, &s.bottom}) {
        hashCombine(h, static_cast<int>(b->style));
        hashCombine(h, b->color);
    }
    hashCombine(h, static_cast<int>(s.hAlign) | (static_cast<int>(s.vAlign) << 4) |
                       (s.wrap ? 1 << 8 : 0) | (s.shrink ? 1 << 9 : 0) |
                       (s.quotePrefix ? 1 << 10 : 0) | (s.locked ? 1 << 11 : 0) |
                       (s.hidden ? 1 << 12 : 0) | (s.indent << 16));
    hashCombine(h, s.rotation);
    hashCombine(h, s.numFmt);
    return h;
}

// Id 0 always exists and holds the default style, and an empty pool starts with it.
StylePool::StylePool() {
    m_styles.emplace_back();
    m_index.emplace(m_styles[0], 0);
}

// Equal styles share one id, found through the hash index. A new style gets the next id, so ids
// are dense indexes into m_styles.
uint32_t StylePool::intern(const Style& s) {
    auto it = m_index.find(s);
    if (it != m_index.end()) return it->second;
    uint32_t id = static_cast<uint32_t>(m_styles.size());
    m_styles.push_back(s);
    m_index.emplace(s, id);
    return id;
}

void StylePool::setDefault(const Style& s) {
    auto it = m_index.find(m_styles[0]);
    // The old default's index entry is dropped only if it points at 0; an equal style under
    // another id keeps its entry.
    if (it != m_index.end() && it->second == 0) m_index.erase(it);
    m_styles[0] = s;
    // emplace never overwrites, so when an equal style already has an id, intern(s) keeps
    // returning that id even though m_styles[0] also holds s.
    m_index.emplace(s, 0);  // keeps an existing equal style's id if there is one
}

HeaderFooterParts splitHeaderFooter(std::string_view s) {
    HeaderFooterParts parts;
    // &L, &C and &R switch the section. Any other & code, such as &P, is copied with its letter,
    // and a final lone & is plain text. For example, "&LA&CB" gives left "A" and centre "B".
    std::string* cur = &parts.center;  // text before any section code is centred
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            char n = s[i + 1];
            if (n == 'L' || n == 'C' || n == 'R') {
                cur = n == 'L' ? &parts.left : n == 'C' ? &parts.center : &parts.right;
                ++i;
                continue;
            }
            cur->push_back('&');
            cur->push_back(n);
            ++i;
            continue;
        }
        cur->push_back(s[i]);
    }
    return parts;
}

std::string composeHeaderFooter(const HeaderFooterParts& p) {
    std::string out;
    // Empty sections are left out, so a header with all sections empty composes to an empty
    // string.
    if (!p.left.empty()) out += "&L" + p.left;
    if (!p.center.empty()) out += "&C" + p.center;
    if (!p.right.empty()) out += "&R" + p.right;
    return out;
}

// ---- worksheet ------------------------------------------------------------

Worksheet::Worksheet(Workbook& book, std::string name) : m_book(&book), m_name(std::move(name)) {}

void Worksheet::setName(std::string name) { m_name = std::move(name); }

const Cell* Worksheet::find(int row, int col) const {
    // Each row's cells are kept sorted by column with no repeats, which this binary search relies
    // on. cellFor and appendCell keep that order.
    if (row < 1 || static_cast<size_t>(row) > m_rows.size()) return nullptr;
    const auto& cells = m_rows[row - 1];
    auto it = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const Cell& c, int col) { return c.col < col; });
    if (it == cells.end() || it->col != col) return nullptr;
    return &*it;
}

Cell& Worksheet::cellFor(int row, int col) {
    checkCell(row, col);
    // Rows grow on demand. Skipped rows become empty vectors, which lastRow and usedRange pass
    // over.
    if (static_cast<size_t>(row) > m_rows.size()) m_rows.resize(row);
    auto& cells = m_rows[row - 1];
    // Appending past the row's last column is the common case, and it avoids both the search and
    // an insert in mid-vector.
    if (cells.empty() || cells.back().col < col) {
        Cell& c = cells.emplace_back();
        c.col = static_cast<uint16_t>(col);
        c.style = styleId(row, col);
        return c;
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const Cell& c, int col) { return c.col < col; });
    if (it != cells.end() && it->col == col) return *it;
    // The style is taken before the insert, while find() still sees no cell here and so falls back
    // to the row style, then the column style.
    uint32_t st = styleId(row, col);
    it = cells.emplace(it);
    it->col = static_cast<uint16_t>(col);
    it->style = st;
    return *it;
}

Cell& Worksheet::appendCell(int row, int col) {
    checkCell(row, col);
    if (static_cast<size_t>(row) > m_rows.size()) m_rows.resize(row);
    auto& cells = m_rows[row - 1];
    // A column at or before the row's last goes through cellFor, to keep the order. On the append
    // path the style is not looked up, unlike in cellFor.
    if (!cells.empty() && cells.back().col >= col) return cellFor(row, col);
    Cell& c = cells.emplace_back();
    c.col = static_cast<uint16_t>(col);
    return c;
}

CellType Worksheet::type(int row, int col) const {
    const Cell* c = find(row, col);
    return c ? c->type : CellType::Empty;
}

Value Worksheet::value(int row, int col) const {
    const Cell* c = find(row, col);
    if (!c) return {};
    switch (c->type) {
        case CellType::Empty: return {};
        case CellType::Number: return Value::num(c->number);
        // The text is copied out of the workbook's string table into the returned Value.
        case CellType::Text: return Value::str(std::string(m_book->strings().get(c->text)));
        case CellType::Boolean: return Value::boolean_(c->boolean);
        case CellType::Error: return Value::err(c->error);
    }
    return {};
}

double Worksheet::number(int row, int col) const {
    const Cell* c = find(row, col);
    // Missing cells and non-number cells both read as 0.
    return c && c->type == CellType::Number ? c->number : 0;
}

std::string_view Worksheet::text(int row, int col) const {
    const Cell* c = find(row, col);
    return c && c->type == CellType::Text ? m_book->strings().get(c->text) : std::string_view{};
}

bool Worksheet::isFormula(int row, int col) const {
    const Cell* c = find(row, col);
    return c && (c->flags & kCellFormula);
}

void Worksheet::setValue(int row, int col, const Value& v) {
    switch (v.type) {
        case CellType::Empty: clearValue(row, col); break;
        case CellType::Number: setNumber(row, col, v.number); break;
        case CellType::Text: setText(row, col, v.text); break;
        case CellType::Boolean: setBool(row, col, v.boolean); break;
        case CellType::Error: setError(row, col, v.error); break;
    }
}

void Worksheet::setNumber(int row, int col, double v) {
    Cell& c = cellFor(row, col);
    c.type = CellType::Number;
    // Setting a value clears the formula flag, so setFormulaFlag must be called after the value is
    // set.
    c.flags = 0;
    c.number = v;
}

void Worksheet::setText(int row, int col, std::string_view v) {
    Cell& c = cellFor(row, col);
    c.type = CellType::Text;
    c.flags = 0;
    // The text is interned in the workbook's table, and the cell keeps only its id.
    c.text = m_book->strings().intern(v);
}

void Worksheet::setBool(int row, int col, bool v) {
    Cell& c = cellFor(row, col);
    c.type = CellType::Boolean;
    c.flags = 0;
    c.boolean = v;
}

void Worksheet::setError(int row, int col, ErrorCode e) {
    Cell& c = cellFor(row, col);
    c.type = CellType::Error;
    c.flags = 0;
    c.error = e;
}

void Worksheet::setFormulaFlag(int row, int col, bool formula) {
    Cell& c = cellFor(row, col);
    c.flags = formula ? (c.flags | kCellFormula) : (c.flags & ~kCellFormula);
}

void Worksheet::clearValue(int row, int col) {
    // A missing cell stays missing. An existing one keeps its style and is only emptied, whereas
    // erase removes the cell.
    if (!find(row, col)) return;
    Cell& c = cellFor(row, col);
    c.type = CellType::Empty;
    c.flags = 0;
    c.number = 0;
}

void Worksheet::erase(int row, int col) {
    if (row < 1 || static_cast<size_t>(row) > m_rows.size()) return;
    auto& cells = m_rows[row - 1];
    auto it = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const Cell& c, int col) { return c.col < col; });
    if (it != cells.end() && it->col == col) cells.erase(it);
}

uint32_t Worksheet::styleId(int row, int col) const {
    if (const Cell* c = find(row, col)) return c->style;
    auto r = m_rowInfo.find(row);
    // The style falls back from the cell to the row, when the row has a style of its own, and then
    // to the column.
    if (r != m_rowInfo.end() && r->second.hasStyle) return r->second.style;
    return column(col).style;
}

const Style& Worksheet::style(int row, int col) const {
    return m_book->styles().get(styleId(row, col));
}

void Worksheet::setStyleId(int row, int col, uint32_t id) {
    // The id must come from this workbook's StylePool; only assert-enabled builds check it.
    assert(id < m_book->styles().size());
    cellFor(row, col).style = id;
}

void Worksheet::setStyle(int row, int col, const Style& s) {
    setStyleId(row, col, m_book->styles().intern(s));
}

int Worksheet::lastRow() const {
    // A row counts if it holds any stored cell, even one left Empty by clearValue, unlike in
    // lastRowInColumn.
    for (size_t r = m_rows.size(); r > 0; --r)
        if (!m_rows[r - 1].empty()) return static_cast<int>(r);
    return 0;
}

int Worksheet::lastCol() const {
    int last = 0;
    for (const auto& cells : m_rows)
        if (!cells.empty()) last = std::max<int>(last, cells.back().col);
    return last;
}

std::optional<Range> Worksheet::usedRange() const {
    // left starts past every column, so the first filled row sets it. front and back give a row's
    // span because its cells are sorted.
    int first = 0, last = 0, left = kMaxCols + 1, right = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].empty()) continue;
        if (!first) first = static_cast<int>(r) + 1;
        last = static_cast<int>(r) + 1;
        left = std::min<int>(left, m_rows[r].front().col);
        right = std::max<int>(right, m_rows[r].back().col);
    }
    if (!first) return std::nullopt;
    return Range{first, left, last, right};
}

// Scans from the bottom and ignores cells that are stored but Empty.
int Worksheet::lastRowInColumn(int col) const {
    for (size_t r = m_rows.size(); r > 0; --r) {
        const Cell* c = find(static_cast<int>(r), col);
        if (c && c->type != CellType::Empty) return static_cast<int>(r);
    }
    return 0;
}

int Worksheet::lastColInRow(int row) const {
    if (row < 1 || static_cast<size_t>(row) > m_rows.size()) return 0;
    const auto& cells = m_rows[row - 1];
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        if (it->type != CellType::Empty) return it->col;
    return 0;
}

size_t Worksheet::cellCount() const {
    size_t n = 0;
    for (const auto& cells : m_rows)
        for (const Cell& c : cells) n += c.type != CellType::Empty;
    return n;
}

const std::vector<Cell>& Worksheet::rowCells(int row) const {
    if (row < 1 || static_cast<size_t>(row) > m_rows.size()) return kNoCells;
    return m_rows[row - 1];
}

std::vector<Cell>& Worksheet::mutableRowCells(int row) {
    // Validates the row and creates it if needed. The caller must keep the vector sorted by
    // column, with no repeats.
    checkCell(row, 1);
    if (static_cast<size_t>(row) > m_rows.size()) m_rows.resize(row);
    return m_rows[row - 1];
}

std::vector<std::vector<Value>> Worksheet::read(const Range& r) const {
    // The grid is rows × cols of empty Values, and only stored cells inside the columns are filled
    // in. A 3 × 2 range over empty rows comes back all empty.
    std::vector<std::vector<Value>> out(r.rows(), std::vector<Value>(r.cols()));
    for (int row = r.firstRow; row <= r.lastRow; ++row) {
        for (const Cell& c : rowCells(row)) {
            if (c.col < r.firstCol || c.col > r.lastCol) continue;
            out[row - r.firstRow][c.col - r.firstCol] = value(row, c.col);
        }
    }
    return out;
}

void Worksheet::write(int topRow, int leftCol, const std::vector<std::vector<Value>>& data) {
    // Empty values clear cells, so writing a block also blanks what was there before.
    for (size_t i = 0; i < data.size(); ++i)
        for (size_t j = 0; j < data[i].size(); ++j)
            setValue(topRow + static_cast<int>(i), leftCol + static_cast<int>(j), data[i][j]);
}

const ColumnInfo& Worksheet::column(int col) const {
    // A single-column entry wins over a span covering the same column.
    if (!m_cols.empty())
        if (auto it = m_cols.find(col); it != m_cols.end()) return it->second;
    // upper_bound finds the first span starting after col. The span just before it covers col if
    // its last column reaches col.
    auto s = m_spans.upper_bound(col);
    if (s != m_spans.begin() && (--s)->second.last >= col) return s->second.info;
    return kDefaultColumn;
}

ColumnInfo& Worksheet::mutableColumn(int col) {
    checkCell(1, col);
    if (auto it = m_cols.find(col); it != m_cols.end()) return it->second;
    ColumnInfo info;
    auto s = m_spans.upper_bound(col);
    // Example: span 3..8 with col 5 becomes spans 3..4 and 6..8, plus a single entry for 5 that
    // holds the span's format for the caller to change.
    if (s != m_spans.begin() && (--s)->second.last >= col) {
        // The column leaves its range, which keeps the columns either side.
        ColumnSpan span = s->second;
        info = span.info;
        m_spans.erase(s);
        if (span.first < col) m_spans[span.first] = {span.first, col - 1, span.info};
        if (span.last > col) m_spans[col + 1] = {col + 1, span.last, span.info};
    }
    return m_cols.emplace(col, info).first->second;
}

void Worksheet::setColumns(int first, int last, const ColumnInfo& info) {
    checkCell(1, first);
    checkCell(1, last);
    if (last < first) return;
    if (!m_cols.empty()) {
        // Erases key by key when the range is narrower than the map holds entries; otherwise scans
        // the map once.
        if (static_cast<size_t>(last - first) < m_cols.size()) {
            for (int c = first; c <= last; ++c) m_cols.erase(c);
        } else {
            std::erase_if(m_cols,
                          [&](const auto& e) { return e.first >= first && e.first <= last; });
        }
    }
    // Ranges it overlaps are cut back to what lies outside it.
    auto it = m_spans.upper_bound(first);
    // Steps back to a span that starts before first but still reaches into the range.
    if (it != m_spans.begin() && std::prev(it)->second.last >= first) --it;
    std::optional<ColumnSpan> after;
    while (it != m_spans.end() && it->second.first <= last) {
        const ColumnSpan old = it->second;
        it = m_spans.erase(it);
        if (old.first < first) m_spans[old.first] = {old.first, first - 1, old.info};
        // Spans are disjoint, so only the last one overlapped can reach past last. Its remainder
        // is put back after the loop.
        if (old.last > last) after = ColumnSpan{last + 1, old.last, old.info};
    }
    if (after) m_spans[after->first] = *after;
    // A default format needs no span, because column() already gives kDefaultColumn where nothing
    // is stored.
    if (!(info == ColumnInfo{})) m_spans[first] = {first, last, info};
}

std::vector<ColumnSpan> Worksheet::columnSpans() const {
    std::vector<ColumnSpan> all;
    all.reserve(m_cols.size() + m_spans.size());
    for (const auto& [col, info] : m_cols)
        if (!(info == ColumnInfo{})) all.push_back({col, col, info});
    for (const auto& [first, span] : m_spans) all.push_back(span);
    std::sort(all.begin(), all.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ColumnSpan> out;
    for (const ColumnSpan& s : all) {
        // Neighbours with equal formats merge: a single entry for 4 and a span 5..9 with the same
        // info give 4..9.
        if (!out.empty() && out.back().last + 1 == s.first && out.back().info == s.info)
            out.back().last = s.last;
        else
            out.push_back(s);
    }
    return out;
}

// Turns every span into single entries and empties m_spans, so the maps handed out by columns()
// and mutableColumns() hold every formatted column. This costs one entry per column covered.
void Worksheet::spreadSpans() const {
    for (const auto& [first, span] : m_spans)
        for (int c = span.first; c <= span.last; ++c) m_cols.emplace(c, span.info);
    m_spans.clear();
}

const std::unordered_map<int, ColumnInfo>& Worksheet::columns() const {
    spreadSpans();
    return m_cols;
}

std::unordered_map<int, ColumnInfo>& Worksheet::mutableColumns() {
    spreadSpans();
    return m_cols;
}

const RowInfo& Worksheet::rowInfo(int row) const {
    auto it = m_rowInfo.find(row);
    return it == m_rowInfo.end() ? kDefaultRow : it->second;
}

RowInfo& Worksheet::mutableRowInfo(int row) {
    checkCell(row, 1);
    return m_rowInfo[row];
}

void Worksheet::setRowHeight(int row, double points, bool custom) {
    RowInfo& ri = mutableRowInfo(row);
    ri.height = points;
    ri.customHeight = custom;
}

void Worksheet::merge(const Range& r) {
    std::erase_if(m_merges, [&](const Range& m) {
        // Every merge sharing a cell with r is dropped first, so a one-cell r only unmerges.
        return !(m.lastRow < r.firstRow || m.firstRow > r.lastRow || m.lastCol < r.firstCol ||
                 m.firstCol > r.lastCol);
    });
    if (r.rows() > 1 || r.cols() > 1) m_merges.push_back(r);
}

// ---- workbook -------------------------------------------------------------

Workbook::Workbook() = default;

std::unique_ptr<Workbook> Workbook::create() {
    auto book = std::make_unique<Workbook>();
    // create() returns a book holding one sheet, "Sheet1"; the default constructor adds none.
    book->addSheet("Sheet1");
    return book;
}

Worksheet& Workbook::sheet(int index) {
    // The message counts sheets from 1, while index counts from 0.
    if (index < 0 || index >= sheetCount())
        throw ModelError("no sheet number " + std::to_string(index + 1));
    return *m_sheets[index];
}

const Worksheet& Workbook::sheet(int index) const {
    if (index < 0 || index >= sheetCount())
        throw ModelError("no sheet number " + std::to_string(index + 1));
    return *m_sheets[index];
}

Worksheet* Workbook::sheetByName(std::string_view name) {
    // Names are keyed upper-cased, so look-ups ignore letter case: "sheet1" finds "Sheet1".
    auto it = m_byName.find(toUpper(name));
    return it == m_byName.end() ? nullptr : it->second;
}

const Worksheet* Workbook::sheetByName(std::string_view name) const {
    auto it = m_byName.find(toUpper(name));
    return it == m_byName.end() ? nullptr : it->second;
}

int Workbook::indexOf(const Worksheet& ws) const {
    for (int i = 0; i < sheetCount(); ++i)
        if (m_sheets[i].get() == &ws) return i;
    return -1;
}

Worksheet& Workbook::addSheet(std::string name, int before) {
    std::string why = checkSheetName(name);
    // The name is checked before anything changes, so a refused name leaves the book as it was.
    if (!why.empty()) throw ModelError("bad sheet name \"" + name + "\": " + why);
    if (sheetByName(name)) throw ModelError("a sheet named \"" + name + "\" exists already");
    std::string key = toUpper(name);
    auto ws = std::make_unique<Worksheet>(*this, std::move(name));
    Worksheet& ref = *ws;
    m_byName.emplace(std::move(key), &ref);
    if (before < 0 || before >= sheetCount()) {
        m_sheets.push_back(std::move(ws));
    } else {
        m_sheets.insert(m_sheets.begin() + before, std::move(ws));
        // An insert at or before the active sheet shifts it one place on, so the same sheet stays
        // active.
        if (activeSheet >= before && sheetCount() > 1) ++activeSheet;
    }
    return ref;
}

void Workbook::removeSheet(int index) {
    if (index < 0 || index >= sheetCount()) return;
    m_byName.erase(toUpper(m_sheets[index]->name()));
    m_sheets.erase(m_sheets.begin() + index);
    // When the removed sheet was at or before the end, activeSheet is clamped to the new last
    // index, or to 0 when no sheet is left.
    if (activeSheet >= sheetCount()) activeSheet = std::max(0, sheetCount() - 1);
}

void Workbook::renameSheet(Worksheet& ws, std::string name) {
    std::string why = checkSheetName(name);
    if (!why.empty()) throw ModelError("bad sheet name \"" + name + "\": " + why);
    Worksheet* other = sheetByName(name);
    // Renaming to the sheet's own name in another case is allowed. Erasing the old key first lets
    // the new one, possibly the same upper-cased key, be inserted.
    if (other && other != &ws)
        throw ModelError("a sheet named \"" + name + "\" exists already");
    m_byName.erase(toUpper(ws.name()));
    m_byName.emplace(toUpper(name), &ws);
    ws.setName(std::move(name));
}

void Workbook::moveSheet(int from, int to) {
    if (from < 0 || from >= sheetCount() || to < 0 || to >= sheetCount() || from == to) return;
    auto ws = std::move(m_sheets[from]);
    m_sheets.erase(m_sheets.begin() + from);
    // Erasing and then inserting at to leaves the sheet at final index to, in either direction.
    m_sheets.insert(m_sheets.begin() + to, std::move(ws));
}

std::string checkSheetName(std::string_view name) {
    // The name is measured with utf8Length rather than its byte size, and checked against a limit
    // of 31.
    size_t chars = utf8Length(name);
    if (chars == 0) return "empty";
    if (chars > 31) return "longer than 31 characters";
    if (name.find_first_of(":\\/?*[]") != std::string_view::npos)
        return "contains one of : \\ / ? * [ ]";
    if (name.front() == '\'' || name.back() == '\'') return "starts or ends with an apostrophe";
    return {};
}

}  // namespace tandorel::sheet
