#pragma once
// Excel's order of cell values, its range sort and its AutoFilter "equals" test.
//
// Ascending order: numbers (dates are numbers) < text < FALSE < TRUE < errors, all
// errors equal. Blank cells go last whichever the direction. Text is compared the way
// a Chinese Windows sorts words: letter case ignored, Latin before Han, Han by pinyin,
// hyphen and apostrophe ignored unless they are the only difference.
//
//   sortRange(ws, {2, 1, 120, 13}, {{2, true}}, false);  // A2:M120 by column B
//   auto shown = visibleRows(ws, {1, 1, 500, 8}, 6, "*(PI)采购收货单*");

#include <string>
#include <string_view>
#include <vector>

#include "sheet/model.h"

namespace tandorel::sheet {

// The text collation, built once per process. Thread-safe once constructed.
class TextCollator {
public:
    static const TextCollator& instance();

    // Bytes that order like the texts; compare them with std::string's operator<.
    std::string sortKey(std::string_view utf8) const;
    // Appends the key to `out` (saves an allocation per text when keys share a buffer).
    void appendSortKey(std::string_view utf8, std::string& out) const;
    // <0, 0, >0 like strcmp; 0 means Excel sees the texts as equal.
    int compare(std::string_view a, std::string_view b) const;

    TextCollator(const TextCollator&) = delete;
    TextCollator& operator=(const TextCollator&) = delete;
    ~TextCollator();

private:
    TextCollator();
    struct Impl;
    Impl* m_impl;
};

// <0, 0, >0: a before, tied with, after b in ascending order (blanks last).
int compareValues(const Value& a, const Value& b);

struct SortKey {
    int column = 1;  // sheet column (1-based), inside the sorted range
    bool ascending = true;
};

// Sorts the rows of `range` by the keys, first key first. The sort is stable and moves
// whole rows of the range (values, styles, formula flags); cells outside the range's
// columns, row heights and merges stay where they are. With `hasHeader` the range's
// first row stays on top. Throws ModelError for a key outside the range or for merged
// cells inside the sorted rows (Excel refuses those too).
void sortRange(Worksheet& ws, const Range& range, const std::vector<SortKey>& keys, bool hasHeader);

// Rows of `range` that an AutoFilter over it leaves visible when sheet column `column`
// is filtered with `criterion`: the range's first row is the header and is not
// returned. The criterion is an "equals" test on the displayed text (a leading "=" is
// optional; "=" alone keeps blank cells); "<>" in front negates it.
std::vector<int> visibleRows(const Worksheet& ws, const Range& range, int column,
                             std::string_view criterion);

}  // namespace tandorel::sheet
