#include "sheet/order.h"

#include <unicode/ucol.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "sheet/display.h"
#include "sheet/lookup.h"

namespace tandorel::sheet {

// ---- text collation ---------------------------------------------------------

struct TextCollator::Impl {
    UCollator* collator = nullptr;
};

TextCollator::TextCollator() : m_impl(new Impl) {
    UErrorCode status = U_ZERO_ERROR;
    // "zh" collates Han by pinyin. Excel on a Chinese Windows differs from it in two ways
    // we can reproduce: letter case is ignored (secondary strength keeps accents) and
    // Latin letters come before Han, where CLDR puts Han first.
    m_impl->collator = ucol_open("zh", &status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU has no zh collation");
    ucol_setStrength(m_impl->collator, UCOL_SECONDARY);
    const int32_t reorder[] = {USCRIPT_LATIN, USCRIPT_HAN};
    ucol_setReorderCodes(m_impl->collator, reorder, 2, &status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU refused the script order");
}

TextCollator::~TextCollator() {
    ucol_close(m_impl->collator);
    delete m_impl;
}

const TextCollator& TextCollator::instance() {
    static const TextCollator collator;
    return collator;
}

namespace {

bool ignorableInWordSort(char c) {
    return c == '-' || c == '\'';
}

// Appends the collation key of `utf8` with its terminating zero byte.
void appendKey(const UCollator* coll, std::string_view utf8, std::string& out) {
    thread_local std::vector<UChar> wide;
    wide.resize(utf8.size() + 1);
    int32_t len = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &len, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) len = 0;
    size_t at = out.size();
    out.resize(at + 4 * static_cast<size_t>(len) + 16);
    int32_t need = ucol_getSortKey(coll, wide.data(), len, reinterpret_cast<uint8_t*>(&out[at]),
                                   static_cast<int32_t>(out.size() - at));
    if (static_cast<size_t>(need) > out.size() - at) {
        out.resize(at + need);
        need = ucol_getSortKey(coll, wide.data(), len, reinterpret_cast<uint8_t*>(&out[at]), need);
    }
    out.resize(at + need);
}

}  // namespace

void TextCollator::appendSortKey(std::string_view utf8, std::string& out) const {
    // Windows' word sort skips hyphens and apostrophes, then lets them break ties. The
    // key is the key of the text without them, followed (only when there were some) by
    // the key of the whole text; both end in a zero byte, so a text without them sorts
    // just before its look-alikes with them.
    if (std::none_of(utf8.begin(), utf8.end(), ignorableInWordSort)) {
        appendKey(m_impl->collator, utf8, out);
        return;
    }
    std::string stripped;
    stripped.reserve(utf8.size());
    for (char c : utf8)
        if (!ignorableInWordSort(c)) stripped.push_back(c);
    appendKey(m_impl->collator, stripped, out);
    appendKey(m_impl->collator, utf8, out);
}

std::string TextCollator::sortKey(std::string_view utf8) const {
    std::string key;
    appendSortKey(utf8, key);
    return key;
}

int TextCollator::compare(std::string_view a, std::string_view b) const {
    return sortKey(a).compare(sortKey(b));
}

// ---- values ---------------------------------------------------------------------

namespace {

// Rank of a value's kind in ascending order; blanks are handled apart.
int kindRank(const Value& v) {
    switch (v.type) {
        case CellType::Number:
            return 0;
        case CellType::Text:
            return 1;
        case CellType::Boolean:
            return 2;
        case CellType::Error:
            return 3;
        case CellType::Empty:
            return 4;
    }
    return 4;
}

template <class T>
int threeWay(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int compareValues(const Value& a, const Value& b) {
    int ra = kindRank(a), rb = kindRank(b);
    if (ra != rb) return ra - rb;
    switch (a.type) {
        case CellType::Number:
            return threeWay(a.number, b.number);
        case CellType::Text:
            return TextCollator::instance().compare(a.text, b.text);
        case CellType::Boolean:
            return threeWay(a.boolean, b.boolean);
        case CellType::Error:
        case CellType::Empty:
            return 0;
    }
    return 0;
}

// ---- range sort -----------------------------------------------------------------

namespace {

// One sort key of one row, reduced to what comparing needs: kinds and numbers compare
// directly, text through its collation key in a shared buffer.
struct KeyCell {
    uint8_t rank = 4;  // kindRank; 4 = blank
    double number = 0;
    uint32_t keyOffset = 0;
    uint32_t keyLength = 0;
};

class RowKeys {
public:
    RowKeys(const Worksheet& ws, int firstRow, int rows, int column) : m_cells(rows) {
        const TextCollator& coll = TextCollator::instance();
        const StringPool& strings = ws.workbook().strings();
        // Sort columns repeat their texts (shelves, categories): one key per string.
        std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> keyOfString;
        for (int i = 0; i < rows; ++i) {
            const Cell* c = ws.find(firstRow + i, column);
            if (!c) continue;
            KeyCell& k = m_cells[i];
            switch (c->type) {
                case CellType::Empty:
                    break;
                case CellType::Number:
                    k.rank = 0;
                    k.number = c->number;
                    break;
                case CellType::Text: {
                    k.rank = 1;
                    auto [it, added] = keyOfString.try_emplace(c->text);
                    if (added) {
                        size_t at = m_keys.size();
                        coll.appendSortKey(strings.get(c->text), m_keys);
                        it->second = {static_cast<uint32_t>(at),
                                      static_cast<uint32_t>(m_keys.size() - at)};
                    }
                    k.keyOffset = it->second.first;
                    k.keyLength = it->second.second;
                    break;
                }
                case CellType::Boolean:
                    k.rank = 2;
                    k.number = c->boolean ? 1 : 0;
                    break;
                case CellType::Error:
                    k.rank = 3;
                    break;
            }
        }
    }

    const KeyCell& operator[](size_t i) const { return m_cells[i]; }

    // Ascending comparison of two non-blank cells.
    int compare(const KeyCell& a, const KeyCell& b) const {
        if (a.rank != b.rank) return a.rank - b.rank;
        if (a.rank == 1) {
            std::string_view ka(m_keys.data() + a.keyOffset, a.keyLength);
            std::string_view kb(m_keys.data() + b.keyOffset, b.keyLength);
            return ka.compare(kb);
        }
        return threeWay(a.number, b.number);
    }

private:
    std::vector<KeyCell> m_cells;
    std::string m_keys;
};

bool overlaps(const Range& a, const Range& b) {
    return a.firstRow <= b.lastRow && b.firstRow <= a.lastRow && a.firstCol <= b.lastCol &&
           b.firstCol <= a.lastCol;
}

}  // namespace

void sortRange(Worksheet& ws, const Range& range, const std::vector<SortKey>& keys,
               bool hasHeader) {
    for (const SortKey& k : keys)
        if (k.column < range.firstCol || k.column > range.lastCol)
            throw ModelError("sort column " + colName(k.column) + " is outside " +
                             rangeName(range));
    Range data = range;
    if (hasHeader) ++data.firstRow;
    // Rows past the last stored one are blank in every key, so they stay at the end.
    data.lastRow = std::min(data.lastRow, static_cast<int>(ws.rawRows().size()));
    const int n = data.rows();
    if (n < 2 || keys.empty()) return;
    for (const Range& m : ws.merges())
        if (overlaps(m, data))
            throw ModelError("无法排序 " + rangeName(data) + "：其中有合并单元格 " + rangeName(m) +
                             "，请先取消合并");

    std::vector<RowKeys> columns;
    columns.reserve(keys.size());
    for (const SortKey& k : keys) columns.emplace_back(ws, data.firstRow, n, k.column);

    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const KeyCell& a = columns[k][i];
            const KeyCell& b = columns[k][j];
            bool blankA = a.rank == 4, blankB = b.rank == 4;
            if (blankA || blankB) {
                if (blankA && blankB) continue;
                return blankB;  // blanks last in either direction
            }
            int c = columns[k].compare(a, b);
            if (c != 0) return keys[k].ascending ? c < 0 : c > 0;
        }
        return false;
    });
    bool unchanged = true;
    for (int i = 0; i < n && unchanged; ++i) unchanged = order[i] == i;
    if (unchanged) return;

    // Take the range's part of every row out, then put them back in the new order.
    auto& rows = ws.rawRows();
    if (rows.size() < static_cast<size_t>(data.lastRow)) rows.resize(data.lastRow);
    auto colLess = [](const Cell& c, int col) { return c.col < col; };
    std::vector<std::vector<Cell>> parts(n);
    for (int i = 0; i < n; ++i) {
        auto& cells = rows[data.firstRow + i - 1];
        auto first = std::lower_bound(cells.begin(), cells.end(), data.firstCol, colLess);
        auto last = std::lower_bound(first, cells.end(), data.lastCol + 1, colLess);
        if (first == cells.begin() && last == cells.end()) {
            parts[i] = std::move(cells);
            cells.clear();
        } else {
            parts[i].assign(first, last);
            cells.erase(first, last);
        }
    }
    for (int i = 0; i < n; ++i) {
        auto& cells = rows[data.firstRow + i - 1];
        auto& part = parts[order[i]];
        if (cells.empty()) {
            cells = std::move(part);
        } else {
            auto at = std::lower_bound(cells.begin(), cells.end(), data.firstCol, colLess);
            cells.insert(at, part.begin(), part.end());
        }
    }
}

// ---- AutoFilter -------------------------------------------------------------------

std::vector<int> visibleRows(const Worksheet& ws, const Range& range, int column,
                             std::string_view criterion) {
    if (column < range.firstCol || column > range.lastCol)
        throw ModelError("filter column " + colName(column) + " is outside " + rangeName(range));
    bool negate = false;
    if (criterion.starts_with("<>")) {
        negate = true;
        criterion.remove_prefix(2);
    } else if (criterion.starts_with("=")) {
        criterion.remove_prefix(1);
    }
    std::vector<int> rows;
    for (int row = range.firstRow + 1; row <= range.lastRow; ++row) {
        // The filter lists values as formatted, whatever the column's width.
        std::string shown = displayText(ws.value(row, column), ws.style(row, column).numFmt, 255,
                                        ws.workbook().date1904);
        bool match = criterion.empty() ? shown.empty() : wildcardMatch(criterion, shown);
        if (match != negate) rows.push_back(row);
    }
    return rows;
}

}  // namespace tandorel::sheet
