#include "sheet/merge_ranges.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>

namespace tandorel::sheet {

// The merges kept that reach the current row are column-disjoint, so one look-up in a map
// by first column finds any overlap.
void addMergesKeepingFirst(Worksheet& ws, std::vector<Range> merges) {
    std::stable_sort(merges.begin(), merges.end(),
                     [](const Range& a, const Range& b) { return a.firstRow < b.firstRow; });
    std::vector<Range>& out = ws.merges();
    std::map<int, Range> active;         // by first column
    using Expiry = std::pair<int, int>;  // last row, first column
    std::priority_queue<Expiry, std::vector<Expiry>, std::greater<>> expiry;
    for (const Range& m : merges) {
        while (!expiry.empty() && expiry.top().first < m.firstRow) {
            active.erase(expiry.top().second);
            expiry.pop();
        }
        auto it = active.upper_bound(m.lastCol);
        if (it != active.begin() && std::prev(it)->second.lastCol >= m.firstCol) continue;
        active.emplace(m.firstCol, m);
        expiry.emplace(m.lastRow, m.firstCol);
        out.push_back(m);
    }
}

}  // namespace tandorel::sheet
