// The order of the self-check sheet: rows sorted by 盈亏数量 the way the stores' sheets
// always came out, compared with a separate python rendering of that quicksort on
// many rows full of equal values, text and empty cells.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "stocktake_edt/self_check_sheet.h"
#include "support/python.h"

namespace tandorel::test {
namespace {

using sheet::Value;

// Each comma-separated token becomes one value: E is an empty cell, a T prefix marks text, and
// anything else is a number. cmp puts negatives first, then positives, then zeros, text and
// empties, which all compare equal. Numbers are ascending within their class. qs is a middle-pivot
// quicksort over 1-based row ids. Because the last class has no order of its own, where those rows
// end up depends only on the swaps, so the test checks the exact id sequence.
const char* kReferenceSort = R"(
import sys
vals = []
for tok in sys.argv[1].split(','):
    if tok == 'E': vals.append(None)
    elif tok.startswith('T'): vals.append(tok[1:])
    else: vals.append(float(tok))
def cls(v):
    if isinstance(v, float) and v < 0: return 1
    if isinstance(v, float) and v > 0: return 2
    return 3
def cmp(a, b):
    ca, cb = cls(a), cls(b)
    if ca != cb: return ca - cb
    if ca == 3: return 0
    return -1 if a < b else (1 if a > b else 0)
rows = list(range(1, len(vals) + 1))   # row ids, 1-based like the sheet
key = dict(zip(rows, vals))
a = [None] + rows[:]                   # a[1..m]
def qs(low, high):
    i, j = low, high
    pivot = key[a[(low + high) // 2]]
    while i <= j:
        while i < high and cmp(key[a[i]], pivot) < 0: i += 1
        while j > low and cmp(key[a[j]], pivot) > 0: j -= 1
        if i <= j:
            a[i], a[j] = a[j], a[i]
            i += 1; j -= 1
    if low < j: qs(low, j)
    if i < high: qs(i, high)
sys.setrecursionlimit(100000)
if len(vals) > 1: qs(1, len(vals))
print(','.join(str(r) for r in a[1:]))
)";

TEST(SelfCheckSort, MatchesTheQuicksortOnTiesTextAndBlanks) {
    TANDOREL_REQUIRE_PY("sys");
    // Seeding with the size makes each case repeatable. Size 2 is the smallest input the reference
    // sorts, since it skips one row.
    for (int size : {2, 7, 40, 997}) {
        SCOPED_TRACE(size);
        std::mt19937 random(size);
        edt::Block rows;
        std::string encoded;
        for (int i = 1; i <= size; ++i) {
            // 0..6 give the integers -3..3 (7 of 12 picks). 7 and 8 give text, 9 leaves the
            // default Value as an empty cell, and 10 and 11 give the non-integers -0.5 and 12.25.
            const int pick = static_cast<int>(random() % 12);
            Value v;
            std::string token;
            if (pick < 7) {
                v = Value::num(pick - 3);  // -3..3, zero included
                token = std::to_string(pick - 3);
            } else if (pick < 9) {
                v = Value::str(pick == 7 ? "待查" : "x");
                token = "T" + v.text;
            } else if (pick < 10) {
                token = "E";
            } else {
                v = Value::num(pick == 10 ? -0.5 : 12.25);
                token = pick == 10 ? "-0.5" : "12.25";
            }
            std::vector<Value> row(edt::kBlockColumns);
            // The sort is expected to order rows by column 7. Column 0 lets the resulting order be
            // read back as ids.
            row[0] = Value::num(i);  // the row's id travels with it
            row[7] = v;
            rows.push_back(row);
            // For example, picks 2, 8, 9 and 11 encode as "-1,Tx,E,12.25".
            encoded += (i > 1 ? "," : "") + token;
        }
        edt::sortByDifference(rows);
        std::string got;
        for (size_t i = 0; i < rows.size(); ++i)
            got += (i ? "," : "") + std::to_string(static_cast<int>(rows[i][0].number));
        const PyResult expected = runPython(kReferenceSort, {encoded});
        ASSERT_EQ(expected.exitCode, 0) << expected.out;
        // Python's print ends the line, hence the appended newline.
        EXPECT_EQ(got + "\n", expected.out);
    }
}

}  // namespace
}  // namespace tandorel::test
