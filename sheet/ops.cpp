/*
 * Row and column insertion and deletion, copy and paste, clearing and restyling for a Worksheet
 * whose stored rows are vectors of cells kept sorted by column. An insertion or deletion moves
 * three things in step: the raw row vectors, the keyed row-info and column-info maps (through
 * shiftKeys), and merges and print ranges (through shiftLayout, built on spanInsert and
 * spanDelete). Before a deletion, MergedTopLefts records the top-left of each merged area that
 * loses its start, and it writes that cell back once the shift is done. Styles live interned in
 * the workbook's pool, so each edit works out a new style once per old style id, caches it and
 * reuses it. Paste first takes a snapshot of the source and then writes, using StyleMap to carry
 * style ids between workbooks.
 */
#include "sheet/ops.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace tandorel::sheet {

namespace {

// Comparator for std::lower_bound over a row's column-sorted cells: it yields the first cell at or
// to the right of `col`.
auto colLess = [](const Cell& c, int col) { return c.col < col; };

// ---- spans: one axis of a range, shifted as Excel shifts references --------------

// Rows/columns inserted before `at`: a span below moves, a span across it grows.
void spanInsert(int& first, int& last, int at, int count, int limit) {
    // Example: span 3..5 with 2 inserted at 4 becomes 3..7, while with 2 inserted at 3 it becomes
    // 5..7. Clamping to `limit` turns a span pushed wholly past the edge into limit..limit, so
    // with limit 256 the span 250..255 after 10 are inserted at 1 ends as 256..256.
    if (first >= at) {
        first += count;
        last += count;
    } else if (last >= at) {
        last += count;
    }
    first = std::min(first, limit);
    last = std::min(last, limit);
}

// Rows/columns d1..d2 deleted. Returns false when nothing of the span is left. A span
// over the whole sheet stays whole ($A:$A stays $A:$A).
bool spanDelete(int& first, int& last, int d1, int d2, int limit) {
    // A span over the whole axis is left as it is, whatever is deleted.
    if (first == 1 && last == limit) return true;
    int count = d2 - d1 + 1;
    // The span lies wholly before the deleted block, so it does not change.
    if (last < d1) return true;
    // The span lies wholly after the deleted block and moves back by the number deleted.
    if (first > d2) {
        first -= count;
        last -= count;
        return true;
    }
    // Overlap cases, each with rows 5..6 deleted (count 2) unless stated. Span 3..8 becomes 3..6.
    // Span 5..6 gives 5..4, so false. Span 5..9 with 3..6 deleted (count 4) becomes 3..5.
    int newFirst = first < d1 ? first : d1;
    int newLast = last > d2 ? last - count : d1 - 1;
    if (newLast < newFirst) return false;
    first = newFirst;
    last = newLast;
    return true;
}

// Chooses which half of a Range the span helpers read and write, so one piece of shift code serves
// both axes.
enum class Axis { Rows, Cols };

// Returns a reference, so callers edit the Range in place.
int& spanFirst(Range& r, Axis a) {
    return a == Axis::Rows ? r.firstRow : r.firstCol;
}
int& spanLast(Range& r, Axis a) {
    return a == Axis::Rows ? r.lastRow : r.lastCol;
}
// The grid Excel edits a sheet on. A workbook read from an .xls file keeps Excel
// 97-2003's 256 columns and 65,536 rows (Excel opens it in compatibility mode), so an
// insertion pushes formatting off that edge, as it would at the edge of a new workbook.
int gridLimit(const Worksheet& ws, Axis a) {
    // kMaxRows and kMaxCols apply to every source format other than Xls.
    const bool xls = ws.workbook().sourceFormat == FileFormat::Xls;
    if (a == Axis::Rows) return xls ? 65536 : kMaxRows;
    return xls ? 256 : kMaxCols;
}

// Merges, print area and print titles after an insertion (count > 0) or a deletion of
// -count rows/columns at `at`.
void shiftLayout(Worksheet& ws, Axis axis, int at, int count) {
    // The limit matters only when clamping an insertion and when spanDelete tests for a whole-axis
    // span.
    const int limit = gridLimit(ws, axis);
    auto adjust = [&](int& first, int& last) {
        if (count > 0) {
            spanInsert(first, last, at, count, limit);
            return true;
        }
        // A deletion of -count items starts at `at`. With at 5 and count -3, rows 5..7 go.
        return spanDelete(first, last, at, at - count - 1, limit);
    };
    auto& merges = ws.merges();
    // A merge goes when nothing of it is left, or when only one cell of it is left.
    std::erase_if(merges, [&](Range& m) {
        if (!adjust(spanFirst(m, axis), spanLast(m, axis))) return true;
        return m.rows() == 1 && m.cols() == 1;  // what is left of it is one cell
    });
    PageSetup& ps = ws.pageSetup;
    // The print area is dropped only when every row or column of it is deleted.
    if (ps.printArea && !adjust(spanFirst(*ps.printArea, axis), spanLast(*ps.printArea, axis)))
        ps.printArea.reset();
    // The titles are a (first, last) pair on the edited axis, and they are shifted like any span.
    auto& titles = axis == Axis::Rows ? ps.printTitleRows : ps.printTitleCols;
    if (titles && !adjust(titles->first, titles->second)) titles.reset();
}

// A merged area whose first rows (columns) are deleted while the rest stays keeps its
// value, as in Excel: the top-left cell (value, formula mark and look) moves to the area's
// new top-left. Taken before the deletion, put back by `restore` after it.
class MergedTopLefts {
public:
    // `end` is the last deleted index. Only merges that start inside the deleted block and reach
    // past it are kept. After the deletion their remaining part starts at `at`: rows 4..8 with
    // rows 3..5 deleted become 3..5, so the top-left is recorded for row 3.
    MergedTopLefts(const Worksheet& ws, Axis axis, int at, int count) {
        const int end = at + count - 1;
        for (Range m : ws.merges()) {
            const int first = spanFirst(m, axis);
            if (first < at || first > end || spanLast(m, axis) <= end) continue;
            const Cell* cell = ws.find(m.firstRow, m.firstCol);
            // An empty top-left carries nothing, so there is nothing to put back.
            if (!cell || cell->type == CellType::Empty) continue;
            m_kept.push_back(
                {axis == Axis::Rows ? at : m.firstRow, axis == Axis::Cols ? at : m.firstCol,
                 ws.value(m.firstRow, m.firstCol), cell->style, (cell->flags & kCellFormula) != 0});
        }
    }
    // An empty set that deleteMarkedRows fills one entry at a time with add().
    MergedTopLefts() = default;
    // The top-left of `m` is to end at (row, col).
    void add(const Worksheet& ws, const Range& m, int row, int col) {
        // Reads value, style and formula mark now, before the caller moves anything.
        const Cell* cell = ws.find(m.firstRow, m.firstCol);
        if (!cell || cell->type == CellType::Empty) return;
        m_kept.push_back({row, col, ws.value(m.firstRow, m.firstCol), cell->style,
                          (cell->flags & kCellFormula) != 0});
    }
    // Must run after the rows or columns and the layout have been shifted: the recorded positions
    // are in the new grid, and writing them earlier would be overwritten or moved again.
    void restore(Worksheet& ws) const {
        for (const Kept& k : m_kept) {
            ws.setValue(k.row, k.col, k.value);
            ws.setStyleId(k.row, k.col, k.style);
            ws.setFormulaFlag(k.row, k.col, k.formula);
        }
    }

private:
    // One recorded top-left: its target position and the value, style id and formula mark it had
    // before the deletion.
    struct Kept {
        int row, col;  // where the top-left is after the deletion
        Value value;
        uint32_t style;
        bool formula;
    };
    std::vector<Kept> m_kept;
};

// Rebuilds the map instead of shifting keys in place, which would make keys collide. Keys before
// `at` stay. On deletion, keys at..at-count-1 are dropped. Other keys move by `count` and are
// dropped past `limit`. With at 3 and count -2, keys 3 and 4 go and 5 becomes 3. With limit 10 and
// count 2, key 9 would become 11 and is dropped.
template <class Info>
void shiftKeys(std::unordered_map<int, Info>& infos, int at, int count, int limit) {
    std::unordered_map<int, Info> shifted;
    shifted.reserve(infos.size());
    for (auto& [key, info] : infos) {
        if (key < at) {
            shifted.emplace(key, std::move(info));
        } else if (count < 0 && key < at - count) {
            continue;  // deleted
        } else if (key + count <= limit) {
            shifted.emplace(key + count, std::move(info));
        }
    }
    infos.swap(shifted);
}

// Re-maps style ids from one workbook's pool into another's (or the same).
class StyleMap {
public:
    // Inside one workbook the ids already match. Otherwise each source id is interned into the
    // target pool once, and the cached result is reused.
    StyleMap(const Workbook& from, Workbook& to) : m_from(from), m_to(to) {}
    uint32_t operator()(uint32_t id) {
        if (&m_from == &m_to) return id;
        auto [it, added] = m_map.try_emplace(id, 0);
        if (added) it->second = m_to.styles().intern(m_from.styles().get(id));
        return it->second;
    }

private:
    const Workbook& m_from;
    Workbook& m_to;
    std::unordered_map<uint32_t, uint32_t> m_map;
};

// Gives every position of `r` the style edit(old style, variant(row, col)); a style met
// again with the same variant reuses the interned result.
template <class Variant, class Edit>
void editStyleBy(Worksheet& ws, const Range& r, Variant variant, Edit edit) {
    // A guard on the work done per position. Example: A1:Z200000 is 26 × 200,000 = 5.2 million
    // positions, so it throws.
    constexpr int64_t kMaxPositions = 4'000'000;
    if (static_cast<int64_t>(r.rows()) * r.cols() > kMaxPositions)
        throw ModelError("range " + rangeName(r) +
                         " is too large to format cell by cell; format whole columns");
    StylePool& pool = ws.workbook().styles();
    std::unordered_map<uint64_t, uint32_t> done;
    for (int row = r.firstRow; row <= r.lastRow; ++row) {
        for (int col = r.firstCol; col <= r.lastCol; ++col) {
            uint32_t old = ws.styleId(row, col);
            unsigned v = variant(row, col);
            // The cache key puts the old style id above the variant, which sits in the low 8 bits.
            // A variant wider than 8 bits would run into the style bits.
            auto [it, added] = done.try_emplace((uint64_t{old} << 8) | v, 0);
            if (added) {
                Style s = pool.get(old);
                edit(s, v);
                it->second = pool.intern(s);
            }
            // Writing only changed ids keeps positions whose style stays the same from being
            // touched.
            if (it->second != old) ws.setStyleId(row, col, it->second);
        }
    }
}

bool hasRowStyle(const Worksheet& ws, int row) {
    // True when the row carries a style of its own that reaches its empty positions.
    return ws.rowInfo(row).hasStyle;
}

// Refuses a start outside the sheet or a count below one.
void checkEdit(const char* verb, const char* what, int at, int count, int limit) {
    // `at` may equal `limit`. Zero, negative or too-large starts and counts below one all throw.
    if (at < 1 || at > limit || count < 1)
        throw ModelError(std::string("cannot ") + verb + " " + std::to_string(count) + " " + what +
                         " at " + std::to_string(at));
}

}  // namespace

// ---- rows and columns ---------------------------------------------------------------

void insertRows(Worksheet& ws, int row, int count, InsertFormat format) {
    const int limit = gridLimit(ws, Axis::Rows);
    checkEdit("insert", "rows", row, count, limit);
    // rows[i] holds row i+1. Rows from index max(limit-count, row-1) on are the ones pushed past
    // the last row: with limit 65536 and count 3 that means rows 65534..65536, but never rows
    // before the insertion point, because those do not move.
    auto& rows = ws.rawRows();
    // Rows pushed past the last row: Excel refuses to lose a value and lets formatting go.
    for (size_t r = static_cast<size_t>(std::max({limit - count, row - 1, 0})); r < rows.size();
         ++r)
        for (const Cell& c : rows[r])
            if (c.type != CellType::Empty)
                throw ModelError("无法插入行：工作表最后几行有数据，插入会把数据移出工作表");
    // An insertion past the stored rows shifts nothing in the vector. Truncating to `limit` drops
    // the formatting-only rows pushed off the edge.
    if (static_cast<size_t>(row) <= rows.size()) {
        rows.insert(rows.begin() + (row - 1), count, std::vector<Cell>{});
        if (rows.size() > static_cast<size_t>(limit)) rows.resize(limit);
    }
    // Row heights and row styles move with their rows, and those pushed past `limit` are dropped.
    shiftKeys(ws.mutableRowInfos(), row, count, limit);
    shiftLayout(ws, Axis::Rows, row, count);

    int source = 0;
    // The row above gives the formatting, or, for an insertion at row 1, the old first row, which
    // is now at row+count.
    if (format == InsertFormat::FromAboveOrLeft) source = row > 1 ? row - 1 : row + count;
    // Row+count is where the old row at `row`, the one below the new rows, now sits. A source of 0
    // means no formatting is copied.
    if (format == InsertFormat::FromBelowOrRight) source = row + count;
    // With a source past the grid there is nothing to copy from.
    if (source == 0 || source > limit) return;
    const RowInfo from = ws.rowInfo(source);
    // Copies only the column and the style of each styled cell, never values, so the new rows look
    // like the source but stay empty.
    std::vector<Cell> styled;
    for (const Cell& c : ws.rowCells(source)) {
        if (c.style == 0) continue;
        Cell& e = styled.emplace_back();
        e.col = c.col;
        e.style = c.style;
    }
    // New rows that land past `limit` get nothing.
    for (int r = row; r < row + count && r <= limit; ++r) {
        if (!styled.empty()) ws.mutableRowCells(r) = styled;
        // Only the row style and a custom height are carried over, and a row with neither is left
        // without an info entry.
        if (from.hasStyle || from.customHeight) {
            RowInfo& info = ws.mutableRowInfo(r);
            info.hasStyle = from.hasStyle;
            info.style = from.style;
            if (from.customHeight) {
                info.height = from.height;
                info.customHeight = true;
            }
        }
    }
}

void deleteRows(Worksheet& ws, int row, int count) {
    // A deletion is checked against kMaxRows rather than gridLimit. The count is cut at the last
    // row: with row kMaxRows-1 and count 10, 2 rows are deleted.
    checkEdit("delete", "rows", row, count, kMaxRows);
    count = std::min(count, kMaxRows - row + 1);
    // The snapshot must be taken before any row is erased.
    const MergedTopLefts kept(ws, Axis::Rows, row, count);
    auto& rows = ws.rawRows();
    if (static_cast<size_t>(row) <= rows.size()) {
        auto first = rows.begin() + (row - 1);
        // Erases up to the end of the stored rows when the deleted block reaches past them.
        auto last =
            rows.size() - (row - 1) > static_cast<size_t>(count) ? first + count : rows.end();
        rows.erase(first, last);
    }
    shiftKeys(ws.mutableRowInfos(), row, -count, kMaxRows);
    shiftLayout(ws, Axis::Rows, row, -count);
    kept.restore(ws);
}

void deleteMarkedRows(Worksheet& ws, const std::vector<bool>& marked) {
    // marked[i] refers to row i+1. Rows beyond the vector, or beyond kMaxRows, are never marked.
    const int n = static_cast<int>(std::min<size_t>(marked.size(), kMaxRows));
    auto isMarked = [&](int row) { return row <= n && marked[row - 1]; };
    // newRow maps each old row to its new number, with 0 for a deleted row. For marks {no, yes,
    // yes, no}: newRow = 1, 0, 0, 2, so next ends at 3 and removed = 4 + 1 - 3 = 2.
    std::vector<int> newRow(static_cast<size_t>(n) + 1, 0);
    int next = 1;
    for (int r = 1; r <= n; ++r) newRow[r] = isMarked(r) ? 0 : next++;
    const int removed = n + 1 - next;
    if (removed == 0) return;
    // A merge losing its first row keeps its value at its first row left.
    MergedTopLefts topLefts;
    // For a merge whose first row is deleted, the first surviving row of the merge becomes its new
    // top-left. Rows past n all move up by `removed`.
    for (const Range& m : ws.merges()) {
        if (!isMarked(m.firstRow)) continue;
        for (int r = m.firstRow + 1; r <= m.lastRow; ++r) {
            if (isMarked(r)) continue;
            topLefts.add(ws, m, r > n ? r - removed : newRow[r], m.firstCol);
            break;
        }
    }

    auto& rows = ws.rawRows();
    // Compacts the vector in place and keeps the order of the surviving rows.
    size_t kept = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (isMarked(static_cast<int>(i) + 1)) continue;
        if (kept != i) rows[kept] = std::move(rows[i]);
        ++kept;
    }
    rows.resize(kept);

    // Row infos are remapped with the same newRow table, and those of deleted rows are dropped.
    auto& infos = ws.mutableRowInfos();
    std::unordered_map<int, RowInfo> moved;
    moved.reserve(infos.size());
    for (auto& [row, info] : infos) {
        if (row > n)
            moved.emplace(row - removed, std::move(info));
        else if (newRow[row] != 0)
            moved.emplace(newRow[row], std::move(info));
    }
    infos.swap(moved);

    // Merges and print ranges are few: each run of marked rows shifts them, the lowest
    // first, so that every shift sees the rows as they are at that point.
    for (int r = n; r >= 1;) {
        if (!isMarked(r)) {
            --r;
            continue;
        }
        // `last` is the bottom of a run of marked rows, and after the loop `r` is the row above
        // it. With rows 2, 3 and 6 marked, the shifts are 6..6 first and then 2..3, so the numbers
        // of the upper run still hold.
        const int last = r;
        while (r >= 1 && isMarked(r)) --r;
        shiftLayout(ws, Axis::Rows, r + 1, -(last - r));
    }
    // Restored only after every run has been shifted, because the recorded positions use the final
    // numbering.
    topLefts.restore(ws);
}

void insertColumns(Worksheet& ws, int col, int count, InsertFormat format) {
    const int limit = gridLimit(ws, Axis::Cols);
    checkEdit("insert", "columns", col, count, limit);
    auto& rows = ws.rawRows();
    // Cells pushed past the last column: Excel refuses to lose a value and lets formatting
    // go (a column style over the whole row, as many exports carry, must not stop it).
    const int firstLost = std::max(limit - count + 1, col);
    // Example: with limit 256, count 2 and col 10, firstLost is 255, so cells in columns 255 and
    // 256 would be pushed off. Any value there makes the insertion throw. Columns left of `col` do
    // not move, hence the max with `col`.
    for (const auto& cells : rows)
        for (auto it = std::lower_bound(cells.begin(), cells.end(), firstLost, colLess);
             it != cells.end(); ++it)
            if (it->type != CellType::Empty)
                throw ModelError("无法插入列：工作表最后几列有数据，插入会把数据移出工作表");
    // Cells that reach this point in those columns carry only formatting, and they are dropped.
    for (auto& cells : rows)
        cells.erase(std::lower_bound(cells.begin(), cells.end(), firstLost, colLess), cells.end());

    // The source column is numbered before the shift. With FromAboveOrLeft it is col-1, or col
    // itself when col is 1. With FromBelowOrRight it is col, which ends at col+count.
    int source = 0;
    if (format == InsertFormat::FromAboveOrLeft) source = col > 1 ? col - 1 : col;
    if (format == InsertFormat::FromBelowOrRight) source = col;
    // `source` is counted before the shift; the right-hand neighbour moves with it.
    for (auto& cells : rows) {
        // Cells at or to the right of `col` move right, and the new cells go in before them so the
        // row stays sorted.
        auto at = std::lower_bound(cells.begin(), cells.end(), col, colLess);
        uint32_t style = 0;
        if (source) {
            auto s = std::lower_bound(cells.begin(), cells.end(), source, colLess);
            if (s != cells.end() && s->col == source) style = s->style;
        }
        // When `source` is the moving neighbour, its style has already been read above, before the
        // shift.
        for (auto it = at; it != cells.end(); ++it)
            it->col = static_cast<uint16_t>(it->col + count);
        // The new positions get only the source's style and stay empty.
        if (style != 0) {
            std::vector<Cell> added(count);
            for (int i = 0; i < count; ++i) {
                added[i].col = static_cast<uint16_t>(col + i);
                added[i].style = style;
            }
            cells.insert(at, added.begin(), added.end());
        }
    }
    // The column info is read before shiftKeys moves it away from `source`.
    const ColumnInfo from = source ? ws.column(source) : ColumnInfo{};
    shiftKeys(ws.mutableColumns(), col, count, limit);
    shiftLayout(ws, Axis::Cols, col, count);
    // Copied only when the source column has non-default info. The new columns are never hidden.
    if (source && from != ColumnInfo{}) {
        for (int c = col; c < col + count; ++c) {
            ColumnInfo& info = ws.mutableColumn(c);
            info = from;
            info.hidden = false;
        }
    }
}

void deleteColumns(Worksheet& ws, int col, int count) {
    checkEdit("delete", "columns", col, count, kMaxCols);
    // As in deleteRows, the count is checked against kMaxCols and cut at the last column.
    count = std::min(count, kMaxCols - col + 1);
    const MergedTopLefts kept(ws, Axis::Cols, col, count);
    for (auto& cells : ws.rawRows()) {
        // first..last are the cells in the deleted columns, and every cell after them moves left
        // by `count`.
        auto first = std::lower_bound(cells.begin(), cells.end(), col, colLess);
        auto last = std::lower_bound(first, cells.end(), col + count, colLess);
        for (auto it = last; it != cells.end(); ++it)
            it->col = static_cast<uint16_t>(it->col - count);
        cells.erase(first, last);
    }
    shiftKeys(ws.mutableColumns(), col, -count, kMaxCols);
    shiftLayout(ws, Axis::Cols, col, -count);
    // Runs after the layout shift, when the recorded positions are valid.
    kept.restore(ws);
}

void moveColumn(Worksheet& ws, int from, int before) {
    // `before` may be kMaxCols + 1, meaning past the last column.
    if (from < 1 || from > kMaxCols || before < 1 || before > kMaxCols + 1)
        throw ModelError("cannot move column " + std::to_string(from) + " before column " +
                         std::to_string(before));
    // The column already sits at that place.
    if (before == from || before == from + 1) return;
    // Taken out, the rest closes up, and it goes back in at its new place.
    std::vector<std::pair<size_t, Cell>> cut;
    auto& rows = ws.rawRows();
    // Records the row index and a copy of each cell in column `from`. Column edits neither add nor
    // remove rows, so these indices still hold after the delete and insert below.
    for (size_t r = 0; r < rows.size(); ++r) {
        auto it = std::lower_bound(rows[r].begin(), rows[r].end(), from, colLess);
        if (it != rows[r].end() && it->col == from) cut.emplace_back(r, *it);
    }
    // The column info is saved apart, because deleteColumns drops it.
    auto info = ws.columns().find(from);
    std::optional<ColumnInfo> cutInfo;
    if (info != ws.columns().end()) cutInfo = info->second;
    deleteColumns(ws, from, 1);
    // Removing `from` moves every later column left by one. Example: from 2 and before 5 gives
    // target 4, which is the old column 5 after the deletion, so the moved column lands just
    // before it.
    int target = before > from ? before - 1 : before;
    // With InsertFormat::None the inserted column is empty, and the saved cells are placed into it
    // next.
    insertColumns(ws, target, 1, InsertFormat::None);
    for (auto& [r, cell] : cut) {
        auto& cells = rows[r];
        cell.col = static_cast<uint16_t>(target);
        // Inserted at its sorted place, so each row stays ordered by column.
        cells.insert(std::lower_bound(cells.begin(), cells.end(), target, colLess), cell);
    }
    // Puts back the moved column's own info, which replaces whatever the insertion left there.
    if (cutInfo) ws.mutableColumn(target) = *cutInfo;
}

// ---- copy and paste ---------------------------------------------------------------------

namespace {

// Copies the block; merges lying wholly inside `mergeArea` of the source come along
// with the formats.
void pasteBlock(const Worksheet& src, const Range& from, Worksheet& dst, int destRow, int destCol,
                Paste what, const Range& mergeArea) {
    // The whole block must fit: 10 rows pasted at row kMaxRows-5 throw before anything is written.
    if (destRow < 1 || destCol < 1 || destRow + from.rows() - 1 > kMaxRows ||
        destCol + from.cols() - 1 > kMaxCols)
        throw ModelError("cannot paste " + rangeName(from) + " at " + cellName(destRow, destCol) +
                         ": it would not fit on the sheet");
    // Paste::Formats skips values and Paste::Values skips formats. Any other mode pastes both.
    const bool values = what != Paste::Formats;
    const bool formats = what != Paste::Values;
    const int rows = from.rows(), cols = from.cols();

    // Snapshot first: source and target may overlap.
    std::vector<std::vector<Cell>> cells(rows);
    std::vector<uint32_t> styles;
    if (formats) styles.resize(static_cast<size_t>(rows) * cols);
    // Cells are copied per row. Styles are read per position through styleId into a row-major
    // array indexed i*cols+j.
    for (int i = 0; i < rows; ++i) {
        int row = from.firstRow + i;
        const auto& rc = src.rowCells(row);
        auto first = std::lower_bound(rc.begin(), rc.end(), from.firstCol, colLess);
        auto last = std::lower_bound(first, rc.end(), from.lastCol + 1, colLess);
        cells[i].assign(first, last);
        if (formats)
            for (int j = 0; j < cols; ++j)
                styles[static_cast<size_t>(i) * cols + j] = src.styleId(row, from.firstCol + j);
    }
    // Merges are collected before any write, since the source may be the destination.
    std::vector<Range> merges;
    if (formats)
        for (const Range& m : src.merges())
            if (mergeArea.contains(m.firstRow, m.firstCol) &&
                mergeArea.contains(m.lastRow, m.lastCol))
                merges.push_back(m);

    // Strings are read from the source's pool and set as text, so the destination stores them in
    // its own.
    StyleMap mapStyle(src.workbook(), dst.workbook());
    const StringPool& srcStrings = src.workbook().strings();
    for (int i = 0; i < rows; ++i) {
        int row = destRow + i;
        if (formats) {
            for (int j = 0; j < cols; ++j) {
                uint32_t id = mapStyle(styles[static_cast<size_t>(i) * cols + j]);
                // A position gets a write only if a cell exists there or its style differs, so
                // positions that already show the right style do not gain cells.
                if (dst.find(row, destCol + j) || dst.styleId(row, destCol + j) != id)
                    dst.setStyleId(row, destCol + j, id);
            }
        }
        if (!values) continue;
        // `next` steps through the sorted snapshot alongside j. A position without a snapshot cell
        // has its destination value cleared.
        auto next = cells[i].begin();
        for (int j = 0; j < cols; ++j) {
            int col = destCol + j;
            const Cell* c = nullptr;
            if (next != cells[i].end() && next->col == from.firstCol + j) c = &*next++;
            if (!c || c->type == CellType::Empty) {
                dst.clearValue(row, col);
                continue;
            }
            switch (c->type) {
                case CellType::Number:
                    dst.setNumber(row, col, c->number);
                    break;
                case CellType::Text:
                    dst.setText(row, col, srcStrings.get(c->text));
                    break;
                case CellType::Boolean:
                    dst.setBool(row, col, c->boolean);
                    break;
                case CellType::Error:
                    dst.setError(row, col, c->error);
                    break;
                case CellType::Empty:
                    break;
            }
            // Only Paste::All carries the formula mark, so the other modes paste the value alone.
            if (what == Paste::All && (c->flags & kCellFormula)) dst.setFormulaFlag(row, col, true);
        }
    }
    if (formats) {
        // Every destination merge that overlaps the target is removed. The source merges are then
        // moved by the paste offset: B2:C3 pasted from B2 to E5 becomes E5:F6.
        Range target{destRow, destCol, destRow + rows - 1, destCol + cols - 1};
        std::erase_if(dst.merges(), [&](const Range& m) {
            return m.firstRow <= target.lastRow && target.firstRow <= m.lastRow &&
                   m.firstCol <= target.lastCol && target.firstCol <= m.lastCol;
        });
        for (Range m : merges) {
            m.firstRow += destRow - from.firstRow;
            m.lastRow += destRow - from.firstRow;
            m.firstCol += destCol - from.firstCol;
            m.lastCol += destCol - from.firstCol;
            dst.merge(m);
        }
    }
}

int lastStyledRow(const Worksheet& ws) {
    // The last row that holds cells or has a row-info entry, so styled but empty rows count.
    int last = ws.lastRow();
    for (const auto& [row, info] : ws.rowInfos()) last = std::max(last, row);
    return last;
}

}  // namespace

void copyRange(const Worksheet& src, const Range& from, Worksheet& dst, int destRow, int destCol,
               Paste what) {
    // The block itself serves as merge area, so only merges wholly inside it are copied.
    pasteBlock(src, from, dst, destRow, destCol, what, from);
}

void copyRows(const Worksheet& src, int firstRow, int lastRow, Worksheet& dst, int destRow,
              Paste what) {
    // The column extent is the largest rightmost cell column over the rows, since each row's
    // back() is its highest column.
    if (firstRow < 1 || lastRow < firstRow || lastRow > kMaxRows)
        throw ModelError("bad rows " + std::to_string(firstRow) + " to " + std::to_string(lastRow));
    const bool formats = what != Paste::Values;
    int lastCol = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        const auto& cells = src.rowCells(row);
        if (!cells.empty()) lastCol = std::max<int>(lastCol, cells.back().col);
    }
    // The target's row infos are made to match the source: a source row without info erases the
    // target's. Rows past kMaxRows are skipped.
    if (formats) {
        StyleMap mapStyle(src.workbook(), dst.workbook());
        for (int row = firstRow; row <= lastRow; ++row) {
            const RowInfo& info = src.rowInfo(row);
            auto& infos = dst.mutableRowInfos();
            int target = destRow + row - firstRow;
            if (target > kMaxRows) break;
            if (src.rowInfos().count(row) == 0) {
                infos.erase(target);
                continue;
            }
            RowInfo copy = info;
            // A row style is carried across workbooks only when the row actually has one.
            copy.style = info.hasStyle ? mapStyle(info.style) : 0;
            infos[target] = copy;
        }
    }
    // Merges wholly inside the copied rows may reach past the last cell, so they widen the block.
    Range rowsArea{firstRow, 1, lastRow, kMaxCols};
    for (const Range& m : src.merges())
        if (formats && rowsArea.contains(m.firstRow, m.firstCol) &&
            rowsArea.contains(m.lastRow, m.lastCol))
            lastCol = std::max(lastCol, m.lastCol);
    // With no cells and no merges, only the row infos above are copied.
    if (lastCol == 0) return;
    pasteBlock(src, Range{firstRow, 1, lastRow, lastCol}, dst, destRow, 1, what, rowsArea);
}

void copySheetCells(const Worksheet& src, Worksheet& dst, Paste what) {
    // Column infos and default sizes travel with the formats, and then every row up to the last
    // styled row is copied.
    if (what != Paste::Values) {
        StyleMap mapStyle(src.workbook(), dst.workbook());
        for (const auto& [col, info] : src.columns()) {
            ColumnInfo copy = info;
            copy.style = mapStyle(info.style);
            dst.mutableColumn(col) = copy;
        }
        dst.defaultColumnWidth = src.defaultColumnWidth;
        dst.defaultRowHeight = src.defaultRowHeight;
    }
    int last = lastStyledRow(src);
    if (last > 0) copyRows(src, 1, last, dst, 1, what);
}

// ---- clearing ---------------------------------------------------------------------------

void clearContents(Worksheet& ws, const Range& r) {
    // Only stored rows can hold cells. Values, types and formula marks are cleared, and the cells
    // keep their styles.
    auto& rows = ws.rawRows();
    int lastRow = std::min<int>(r.lastRow, static_cast<int>(rows.size()));
    for (int row = r.firstRow; row <= lastRow; ++row) {
        auto& cells = rows[row - 1];
        auto first = std::lower_bound(cells.begin(), cells.end(), r.firstCol, colLess);
        auto last = std::lower_bound(first, cells.end(), r.lastCol + 1, colLess);
        for (auto it = first; it != last; ++it) {
            it->type = CellType::Empty;
            it->flags = 0;
            it->number = 0;
        }
        // A blank cell in the default style that nothing would restyle is no cell at all.
        if (!hasRowStyle(ws, row))
            cells.erase(std::remove_if(first, last,
                                       [&](const Cell& c) {
                                           // A cell drops only when both its style and its
                                           // column's style are 0. A style-0 cell under a styled
                                           // column, or in a styled row, stays, because it holds
                                           // the default look against that style.
                                           return c.style == 0 && ws.column(c.col).style == 0;
                                       }),
                        last);
    }
}

void clearFormats(Worksheet& ws, const Range& r) {
    // A whole-column range also clears column styles, and a whole-row range also clears row
    // styles.
    const bool wholeColumns = r.firstRow == 1 && r.lastRow == kMaxRows;
    const bool wholeRows = r.firstCol == 1 && r.lastCol == kMaxCols;
    if (wholeColumns)
        for (auto& [col, info] : ws.mutableColumns())
            if (col >= r.firstCol && col <= r.lastCol) info.style = 0;
    if (wholeRows)
        for (auto& [row, info] : ws.mutableRowInfos())
            if (row >= r.firstRow && row <= r.lastRow) {
                info.hasStyle = false;
                info.style = 0;
            }
    auto& rows = ws.rawRows();
    for (int row = r.firstRow; row <= std::min<int>(r.lastRow, static_cast<int>(rows.size()));
         ++row) {
        auto& cells = rows[row - 1];
        auto first = std::lower_bound(cells.begin(), cells.end(), r.firstCol, colLess);
        auto last = std::lower_bound(first, cells.end(), r.lastCol + 1, colLess);
        // Stored cells in the range all go to style 0.
        for (auto it = first; it != last; ++it) it->style = 0;
    }
    // Where a row or column style still shows through a missing cell, the cell gets the
    // default style of its own.
    for (const auto& [row, info] : ws.rowInfos()) {
        // The row style would otherwise still show through empty positions. Each such position
        // gets a style-0 cell.
        if (!info.hasStyle || info.style == 0 || row < r.firstRow || row > r.lastRow) continue;
        for (int col = r.firstCol; col <= r.lastCol; ++col)
            if (!ws.find(row, col)) ws.setStyleId(row, col, 0);
    }
    std::vector<int> styledCols;
    for (const auto& [col, info] : ws.columns())
        if (info.style != 0 && col >= r.firstCol && col <= r.lastCol) styledCols.push_back(col);
    // Likewise for styled columns in the range: each missing position whose effective style is not
    // 0 gets a style-0 cell.
    for (int col : styledCols)
        for (int row = r.firstRow; row <= r.lastRow; ++row)
            if (!ws.find(row, col) && ws.styleId(row, col) != 0) ws.setStyleId(row, col, 0);
}

void clearDecorations(Worksheet& ws) {
    // Keeps font name, size, alignment and number format. It strips borders, fill, font colour,
    // bold, italic and underline. Each style id is worked out once.
    StylePool& pool = ws.workbook().styles();
    std::unordered_map<uint32_t, uint32_t> done;
    auto plain = [&](uint32_t id) {
        auto [it, added] = done.try_emplace(id, 0);
        if (added) {
            Style s = pool.get(id);
            s.left = s.right = s.top = s.bottom = Border{};
            s.fill = Fill{};
            s.font.color = kAutoColor;
            s.font.bold = s.font.italic = false;
            s.font.underline = Underline::None;
            it->second = pool.intern(s);
        }
        return it->second;
    };
    // Applied to cells, row styles and column styles alike, so no decoration shows through
    // anywhere.
    for (auto& cells : ws.rawRows())
        for (Cell& c : cells) c.style = plain(c.style);
    for (auto& [row, info] : ws.mutableRowInfos())
        if (info.hasStyle) info.style = plain(info.style);
    for (auto& [col, info] : ws.mutableColumns()) info.style = plain(info.style);
}

// ---- formatting -------------------------------------------------------------------------

void mergeCells(Worksheet& ws, const Range& r) {
    // Values other than the top-left are cleared first, so only that one value remains under the
    // merge.
    for (int row = r.firstRow; row <= r.lastRow; ++row)
        for (const Cell& c : ws.rowCells(row))
            if (c.col >= r.firstCol && c.col <= r.lastCol &&
                !(row == r.firstRow && c.col == r.firstCol))
                ws.clearValue(row, c.col);
    ws.merge(r);
}

void editStyle(Worksheet& ws, const Range& r, const std::function<void(Style&)>& edit) {
    // A constant variant of 0 keys the cache by old style alone.
    editStyleBy(
        ws, r, [](int, int) { return 0u; }, [&](Style& s, unsigned) { edit(s); });
}

void editColumnStyle(Worksheet& ws, int firstCol, int lastCol,
                     const std::function<void(Style&)>& edit) {
    StylePool& pool = ws.workbook().styles();
    std::unordered_map<uint32_t, uint32_t> done;
    auto apply = [&](uint32_t id) {
        auto [it, added] = done.try_emplace(id, 0);
        if (added) {
            Style s = pool.get(id);
            edit(s);
            it->second = pool.intern(s);
        }
        return it->second;
    };
    // Cells a row style reaches get a style of their own first, from the row's style.
    for (const auto& [row, info] : ws.rowInfos()) {
        // Where a row style reaches an empty position in the columns, that position gets a cell
        // with the row's style first. Otherwise, once the column style changes, the row style
        // would cover it unedited.
        if (!info.hasStyle) continue;
        for (int col = firstCol; col <= lastCol; ++col)
            if (!ws.find(row, col)) ws.setStyleId(row, col, info.style);
    }
    // Cells are walked from the first one at or past firstCol up to lastCol.
    for (auto& cells : ws.rawRows()) {
        auto first = std::lower_bound(cells.begin(), cells.end(), firstCol, colLess);
        for (auto it = first; it != cells.end() && it->col <= lastCol; ++it)
            it->style = apply(it->style);
    }
    // mutableColumn creates any missing column entry, so every column in the range ends up with
    // the edited style.
    for (int col = firstCol; col <= lastCol; ++col) {
        ColumnInfo& info = ws.mutableColumn(col);
        info.style = apply(info.style);
    }
}

void setFont(Worksheet& ws, const Range& r, const FontChange& change) {
    // Only the fields set in `change` are applied, and the rest of the font is left as it was.
    editStyle(ws, r, [&](Style& s) {
        if (change.name) s.font.name = *change.name;
        if (change.size) s.font.size = *change.size;
        if (change.bold) s.font.bold = *change.bold;
        if (change.italic) s.font.italic = *change.italic;
        if (change.underline) s.font.underline = *change.underline;
        if (change.color) s.font.color = *change.color;
    });
}

void setFill(Worksheet& ws, const Range& r, const Fill& fill) {
    editStyle(ws, r, [&](Style& s) { s.fill = fill; });
}

void setBorders(Worksheet& ws, const Range& r, const Border& border, unsigned edges) {
    // The variant says which of the cell's four sides get the line.
    auto sides = [&](int row, int col) {
        // Outer edges use the edge flags and inner sides use the inside flags. With
        // kEdgeLeft|kInsideVertical on A1:B2, A gets left and right and B gets left, so the inner
        // line is set on both neighbouring sides.
        unsigned v = 0;
        if (col == r.firstCol ? (edges & kEdgeLeft) : (edges & kInsideVertical)) v |= kEdgeLeft;
        if (col == r.lastCol ? (edges & kEdgeRight) : (edges & kInsideVertical)) v |= kEdgeRight;
        if (row == r.firstRow ? (edges & kEdgeTop) : (edges & kInsideHorizontal)) v |= kEdgeTop;
        if (row == r.lastRow ? (edges & kEdgeBottom) : (edges & kInsideHorizontal))
            v |= kEdgeBottom;
        return v;
    };
    // Cells with the same old style and the same set of sides share one interned result.
    editStyleBy(ws, r, sides, [&](Style& s, unsigned v) {
        if (v & kEdgeLeft) s.left = border;
        if (v & kEdgeRight) s.right = border;
        if (v & kEdgeTop) s.top = border;
        if (v & kEdgeBottom) s.bottom = border;
    });
}

void setAlignment(Worksheet& ws, const Range& r, std::optional<HAlign> h, std::optional<VAlign> v) {
    // An empty optional leaves that alignment as it is.
    editStyle(ws, r, [&](Style& s) {
        if (h) s.hAlign = *h;
        if (v) s.vAlign = *v;
    });
}

void setWrap(Worksheet& ws, const Range& r, bool wrap) {
    editStyle(ws, r, [&](Style& s) { s.wrap = wrap; });
}

void setNumberFormat(Worksheet& ws, const Range& r, const std::string& format) {
    editStyle(ws, r, [&](Style& s) { s.numFmt = format; });
}

void setColumnNumberFormat(Worksheet& ws, int firstCol, int lastCol, const std::string& format) {
    // Goes through editColumnStyle, so the format also lands on the column styles, not only on
    // existing cells.
    editColumnStyle(ws, firstCol, lastCol, [&](Style& s) { s.numFmt = format; });
}

}  // namespace tandorel::sheet
