/*
 * Matches keys the way VLOOKUP with FALSE does. ExactMatchIndex hashes numbers, case-folded texts
 * and booleans in separate tables, so a number never finds text. A text key holding an unescaped *
 * or ? instead scans the first occurrences of text keys, in insertion order, through
 * wildcardMatch. VLookupTable builds one such index from a sheet range's first column and reads
 * the requested column of the row found.
 */
#include "sheet/lookup.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <functional>

#include "sheet/text_util.h"

namespace tandorel::sheet {

namespace {

// A lookup text is a pattern when it holds a * or ? that no ~ escapes.
bool hasWildcard(std::string_view s) {
    // The character after a ~ is skipped, so "~*" is no pattern while "a~*b*" is.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '~') {
            ++i;
            continue;
        }
        if (s[i] == '*' || s[i] == '?') return true;
    }
    return false;
}

// Drops the ~ in front of *, ? and ~; any other ~ is an ordinary character.
std::string unescapeTildes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // "~~" becomes "~" and "~*" becomes "*", but "~a" stays "~a".
        if (s[i] == '~' && i + 1 < s.size() &&
            (s[i + 1] == '*' || s[i + 1] == '?' || s[i + 1] == '~'))
            ++i;
        out.push_back(s[i]);
    }
    return out;
}

}  // namespace

std::string foldCase(std::string_view utf8) {
    return mapCase(utf8, CaseMapping::Fold);
}

namespace {

// Each malformed UTF-8 sequence yields U+FFFD, so bad bytes never stop a match. The byte count
// reserved is an upper bound on the number of code points.
std::u32string codePoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    int32_t i = 0, len = static_cast<int32_t>(utf8.size());
    while (i < len) {
        UChar32 c;
        U8_NEXT(utf8.data(), i, len, c);
        out.push_back(c < 0 ? 0xFFFD : static_cast<char32_t>(c));
    }
    return out;
}

struct PatternItem {
    enum Kind : uint8_t { Literal, AnyOne, AnyRun } kind;
    char32_t ch;
};

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view text) {
    std::u32string p = codePoints(foldCase(pattern));
    std::u32string t = codePoints(foldCase(text));
    std::vector<PatternItem> items;
    items.reserve(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        // Here ~ makes whatever follows literal. A lone ~ at the very end falls through to the
        // plain literal branch.
        if (p[i] == U'~' && i + 1 < p.size()) {
            items.push_back({PatternItem::Literal, p[++i]});
        } else if (p[i] == U'*') {
            // A run of * collapses into one AnyRun, which keeps the backing up below from
            // repeating work.
            if (items.empty() || items.back().kind != PatternItem::AnyRun)
                items.push_back({PatternItem::AnyRun, 0});
        } else if (p[i] == U'?') {
            items.push_back({PatternItem::AnyOne, 0});
        } else {
            items.push_back({PatternItem::Literal, p[i]});
        }
    }
    // Greedy match that backs up to the last * on a mismatch: linear for the usual
    // "*word*" criteria.
    size_t pi = 0, ti = 0, starItem = SIZE_MAX, starText = 0;
    while (ti < t.size()) {
        if (pi < items.size() && items[pi].kind == PatternItem::AnyRun) {
            starItem = pi++;
            starText = ti;
        } else if (pi < items.size() &&
                   (items[pi].kind == PatternItem::AnyOne || items[pi].ch == t[ti])) {
            ++pi;
            ++ti;
        } else if (starItem != SIZE_MAX) {
            pi = starItem + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (pi < items.size() && items[pi].kind == PatternItem::AnyRun) ++pi;
    return pi == items.size();
}

size_t ExactMatchIndex::NumberHash::operator()(double d) const noexcept {
    // The two zeros compare equal but differ in bits, so they must be made to hash alike.
    if (d == 0) d = 0;  // -0 and +0 are the same number
    return std::hash<uint64_t>{}(std::bit_cast<uint64_t>(d));
}

void ExactMatchIndex::add(const Value& key, int position) {
    switch (key.type) {
        case CellType::Number:
            // try_emplace keeps the position of a key's first occurrence; later duplicates are
            // only counted.
            m_numbers.try_emplace(key.number, position);
            break;
        case CellType::Text: {
            auto [it, added] = m_texts.try_emplace(foldCase(key.text), position);
            // Only a key's first occurrence can be the first match of a pattern.
            if (added) m_textsInOrder.emplace_back(it->first, position);
            break;
        }
        case CellType::Boolean:
            // m_bools is indexed by the boolean itself, so false goes to slot 0 and true to slot
            // 1.
            if (!m_bools[key.boolean]) m_bools[key.boolean] = position;
            break;
        case CellType::Empty:
        case CellType::Error:
            return;
    }
    // size() counts every key added, duplicates included, but never blanks or errors.
    ++m_count;
}

std::optional<int> ExactMatchIndex::find(const Value& key) const {
    switch (key.type) {
        case CellType::Number: {
            auto it = m_numbers.find(key.number);
            if (it == m_numbers.end()) return std::nullopt;
            return it->second;
        }
        case CellType::Text: {
            if (hasWildcard(key.text)) {
                for (const auto& [text, position] : m_textsInOrder)
                    if (wildcardMatch(key.text, text)) return position;
                return std::nullopt;
            }
            // Tildes are stripped before folding, so "~*" looks up a literal star.
            auto it = m_texts.find(foldCase(unescapeTildes(key.text)));
            if (it == m_texts.end()) return std::nullopt;
            return it->second;
        }
        case CellType::Boolean:
            return m_bools[key.boolean];
        case CellType::Empty:
        case CellType::Error:
            return std::nullopt;
    }
    return std::nullopt;
}

VLookupTable::VLookupTable(const Worksheet& ws, const Range& table) : m_ws(&ws), m_table(table) {
    // Clamped to the sheet's last row, so a table like A1:B1048576 scans only rows that hold
    // cells. Absent and empty key cells are never indexed.
    const int last = std::min(table.lastRow, ws.lastRow());  // whole columns are common
    for (int row = table.firstRow; row <= last; ++row) {
        const Cell* c = ws.find(row, table.firstCol);
        if (c && c->type != CellType::Empty) m_index.add(ws.value(row, table.firstCol), row);
    }
}

std::optional<Value> VLookupTable::lookup(const Value& key, int column) const {
    if (column < 1 || column > m_table.cols())
        throw ModelError("look-up column " + std::to_string(column) + " is outside " +
                         rangeName(m_table));
    auto row = m_index.find(key);
    if (!row) return std::nullopt;
    // column is 1-based: for C3:J800, column 8 reads 3 + 8 − 1 = 10, which is column J.
    return m_ws->value(*row, m_table.firstCol + column - 1);
}

}  // namespace tandorel::sheet
