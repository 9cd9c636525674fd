// Sorting a large sheet by a Chinese text column, and what such a sheet costs in memory.
//
// The sheet is the size of a big store's stocktaking export: 60,000 rows of 12 columns,
// item codes, names, shelves and quantities. Times are for sortRange alone; the
// memory figure is the heap the filled sheet holds (glibc's allocator statistics).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

#include "sheet/model.h"
#include "sheet/order.h"

namespace {

using namespace tandorel::sheet;

constexpr int kRows = 60000;
constexpr int kCols = 12;

// A random run of common Han characters (U+4E00..U+9FA5) in UTF-8.
std::string hanText(std::mt19937& rng, int minChars, int maxChars) {
    std::uniform_int_distribution<int> len(minChars, maxChars);
    std::uniform_int_distribution<int> cp(0x4E00, 0x9FA5);
    std::string out;
    for (int i = len(rng); i > 0; --i) {
        int c = cp(rng);
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

// Row 1 holds headers; column B the shelf name (every row a different text, the worst
// case for the collation), C a product name, the rest codes and quantities.
void fillStocktakingSheet(Worksheet& ws, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> qty(-50, 500);
    for (int col = 1; col <= kCols; ++col) ws.setText(1, col, "列" + std::to_string(col));
    for (int row = 2; row <= kRows + 1; ++row) {
        ws.setNumber(row, 1, row - 1);
        ws.setText(row, 2, hanText(rng, 2, 5) + std::to_string(row % 97));
        ws.setText(row, 3, hanText(rng, 4, 12));
        ws.setText(row, 4, "69" + std::to_string(10000000 + row * 37));
        for (int col = 5; col <= kCols; ++col) ws.setNumber(row, col, std::round(qty(rng)));
    }
}

void BM_SortByChineseColumn(benchmark::State& state) {
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    fillStocktakingSheet(ws, 42);
    const auto unsorted = ws.rawRows();
    TextCollator::instance();  // built once per process, not per sort
    const Range range{1, 1, kRows + 1, kCols};
    for (auto _ : state) {
        state.PauseTiming();
        ws.rawRows() = unsorted;
        state.ResumeTiming();
        sortRange(ws, range, {{2, true}}, true);
    }
    // Keeps the sort honest: every row of the column in order, and no row lost or
    // duplicated (the item codes, all distinct, are still all there).
    for (int row = 3; row <= kRows + 1; ++row) {
        if (compareValues(ws.value(row - 1, 2), ws.value(row, 2)) > 0) {
            state.SkipWithError(("not sorted at row " + std::to_string(row)).c_str());
            break;
        }
    }
    std::set<std::string> codes;
    for (int row = 2; row <= kRows + 1; ++row) codes.emplace(ws.text(row, 4));
    if (codes.size() != static_cast<size_t>(kRows)) state.SkipWithError("rows lost in sorting");
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_SortByChineseColumn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SheetMemory(benchmark::State& state) {
    for (auto _ : state) {
        size_t before = mallinfo2().uordblks;
        auto book = Workbook::create();
        fillStocktakingSheet(book->sheet(0), 7);
        size_t after = mallinfo2().uordblks;
        state.counters["bytes"] = static_cast<double>(after - before);
        state.counters["bytes_per_cell"] =
            static_cast<double>(after - before) / (static_cast<double>(kRows) * kCols);
        benchmark::DoNotOptimize(book.get());
    }
}
BENCHMARK(BM_SheetMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
