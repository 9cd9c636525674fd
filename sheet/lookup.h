#pragma once
// Hashed look-ups: what VLOOKUP(key, table, column, FALSE) finds, and the
// insertion-ordered text dictionary the steps collect their records in.
//
//   VLookupTable shelves(shelfSheet, *parseRange("C3:J800"));
//   if (auto shelf = shelves.lookup(Value::str(code), 8)) ...
//
//   OrderedDict<Record> byCode;
//   byCode.tryInsert(code, record);           // the first occurrence wins
//   for (const auto& [code, rec] : byCode)     // in order of first insertion

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sheet/model.h"

namespace tandorel::sheet {

// Full Unicode case folding of UTF-8 text ("Straße" and "STRASSE" fold alike).
std::string foldCase(std::string_view utf8);

// Excel's wildcard test (VLOOKUP keys, AutoFilter "equals"): does `text` match
// `pattern`? * is any run, ? any one character, ~ takes the next character literally;
// letter case is ignored; the whole text must match.
bool wildcardMatch(std::string_view pattern, std::string_view text);

// Exact-match index over a list of keys, as VLOOKUP with FALSE matches them: letter
// case is ignored, a number never matches text (123 vs "123"), the first key wins,
// blanks and errors never match. A text key holding * or ? is a wildcard pattern
// (~ escapes), which is the one case answered by a scan.
class ExactMatchIndex {
public:
    // Adds a key; `position` is what find() returns for it (e.g. a sheet row).
    void add(const Value& key, int position);
    std::optional<int> find(const Value& key) const;
    size_t size() const { return m_count; }

private:
    struct NumberHash {
        size_t operator()(double d) const noexcept;
    };
    std::unordered_map<double, int, NumberHash> m_numbers;
    std::unordered_map<std::string, int> m_texts;             // folded text -> position
    std::vector<std::pair<std::string, int>> m_textsInOrder;  // for wildcard patterns
    std::optional<int> m_bools[2];
    size_t m_count = 0;
};

// VLOOKUP(key, table, column, FALSE) against a sheet. The index is built once from the
// table's first column; later edits of the sheet are not seen, so build it after the
// table is filled.
class VLookupTable {
public:
    VLookupTable(const Worksheet& ws, const Range& table);
    // Sheet row of the first match.
    std::optional<int> findRow(const Value& key) const { return m_index.find(key); }
    // The value in the table's `column`-th column (1 = the key column) of the first
    // match (an empty cell comes back empty, where a formula would show 0); nullopt
    // where VLOOKUP gives #N/A. Throws ModelError for a column outside
    // the table (VLOOKUP's #REF!).
    std::optional<Value> lookup(const Value& key, int column) const;

private:
    const Worksheet* m_ws;
    Range m_table;
    ExactMatchIndex m_index;
};

// Insertion-ordered map from text to V with exact, case-sensitive keys; enumeration
// yields entries in order of first insertion. Whether the first or a later occurrence
// of a key wins is the caller's choice: tryInsert keeps the first, assign the last
// value (at the first one's place).
template <class V>
class OrderedDict {
public:
    struct Entry {
        const std::string key;
        V value;
    };

    V* find(std::string_view key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].value;
    }
    const V* find(std::string_view key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].value;
    }
    bool contains(std::string_view key) const { return m_index.count(key) != 0; }

    // Adds the key unless present; returns the stored value and whether it was added.
    std::pair<V&, bool> tryInsert(std::string_view key, V value) {
        if (V* v = find(key)) return {*v, false};
        return {append(key, std::move(value)), true};
    }
    V& assign(std::string_view key, V value) {
        if (V* v = find(key)) return *v = std::move(value);
        return append(key, std::move(value));
    }
    V& operator[](std::string_view key) {
        if (V* v = find(key)) return *v;
        return append(key, V{});
    }

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }

private:
    V& append(std::string_view key, V value) {
        // A deque never moves its elements, so the views used as keys stay valid.
        Entry& e = m_entries.emplace_back(Entry{std::string(key), std::move(value)});
        m_index.emplace(std::string_view(e.key), m_entries.size() - 1);
        return e.value;
    }
    std::deque<Entry> m_entries;
    std::unordered_map<std::string_view, size_t> m_index;
};

}  // namespace tandorel::sheet
