/*
 * Merges and summarises pre-count rows of nine columns. appendExport copies the non-blank rows of
 * an export's first nine columns and stores the code as trimmed text. summarisePrecount groups the
 * rows by code in first-seen order and sums columns 6 to 9. buildPrecountSummary lays the groups
 * out under fixed headers, with a text-formatted code column and the rows renumbered from 1.
 */
#include "stocktake_edt/precount_summary.h"

#include <string>

#include "sheet/lookup.h"
#include "sheet/ops.h"
#include "sheet/values.h"
#include "stocktake_edt/cell_text.h"

namespace tandorel::edt {

using sheet::CellType;
using sheet::Value;

namespace {

// 1-based sheet column numbers; PrecountRow indexes them minus one.
constexpr int kCodeColumn = 2;
constexpr int kFirstQuantityColumn = 6;

constexpr std::array<const char*, kPrecountColumns> kHeaders = {
    "行号", "货号", "品名", "规格", "单位", "初盘数量", "复盘数量", "财务抽盘", "初复盘差异"};

bool blankAfterTrim(const Value& v) {
    return trimmedText(v).empty();
}

// A quantity as a number: numbers as they are, numeric text by its value, anything else
// (empty, other text, errors) as 0.
double quantityOf(const Value& v) {
    // For example, the number 3 gives 3, the text "12" gives 12, and "abc" or an empty cell gives
    // 0.
    if (v.type == CellType::Number) return v.number;
    if (v.type == CellType::Text) {
        if (auto n = sheet::parseNumeric(v.text)) return *n;
    }
    return 0;
}

}  // namespace

int PrecountMerge::appendExport(const sheet::Worksheet& ws) {
    // The block ends at the last row with a value in column 1 (行号), floored at 1 so an empty sheet
    // reports the header alone; rows below the last 行号 are not read.
    const int lastRow = std::max(1, ws.lastRowInColumn(1));
    if (lastRow < 2) return lastRow;
    auto block = ws.read({2, 1, lastRow, kPrecountColumns});
    for (auto& cells : block) {
        bool allBlank = true;
        // A row is skipped only when all nine cells trim to empty.
        for (const Value& v : cells) allBlank = allBlank && blankAfterTrim(v);
        if (allBlank) continue;
        PrecountRow row;
        for (int c = 0; c < kPrecountColumns; ++c) row[c] = std::move(cells[c]);
        // The merge sheet's 货号 column is text-formatted: the code lands there as text.
        std::string code = trimmedText(row[kCodeColumn - 1]);
        // A code made only of spaces becomes an empty cell, which summarisePrecount later skips.
        row[kCodeColumn - 1] = code.empty() ? Value{} : Value::str(std::move(code));
        m_rows.push_back(std::move(row));
    }
    return lastRow;
}

int mergeSheetLastRow(const std::vector<PrecountRow>& rows) {
    // Scans from the end for the last row whose first cell is not empty and returns its sheet row,
    // i.e. index plus 2; three rows with the third one's 行号 empty give 3, and no rows give 1.
    for (size_t i = rows.size(); i > 0; --i)
        if (!rows[i - 1][0].empty()) return static_cast<int>(i) + 1;
    return 1;
}

std::vector<PrecountRow> summarisePrecount(const std::vector<PrecountRow>& rows, size_t count) {
    sheet::OrderedDict<PrecountRow> byCode;
    // The clamp keeps a larger count from reading past the rows.
    count = std::min(count, rows.size());
    for (size_t i = 0; i < count; ++i) {
        const PrecountRow& row = rows[i];
        const std::string key = trimmedText(row[kCodeColumn - 1]);
        if (key.empty()) continue;
        // The first row for a code is kept whole, including its 行号, 品名, 规格 and 单位; later rows only
        // add their columns 6 to 9, so 3 and the text "2" give 5. A code seen once keeps its
        // quantities as they came.
        auto [item, added] = byCode.tryInsert(key, row);
        if (added) continue;
        for (int c = kFirstQuantityColumn - 1; c < kPrecountColumns; ++c)
            item[c] = Value::num(quantityOf(item[c]) + quantityOf(row[c]));
    }
    std::vector<PrecountRow> items;
    items.reserve(byCode.size());
    for (const auto& entry : byCode) items.push_back(entry.value);
    return items;
}

std::unique_ptr<sheet::Workbook> buildPrecountSummary(const std::vector<PrecountRow>& items) {
    auto book = sheet::Workbook::create();
    sheet::Worksheet& ws = book->sheet(0);
    book->renameSheet(ws, "汇总结果");

    sheet::Style textStyle;
    textStyle.numFmt = "@";
    const uint32_t textId = book->styles().intern(textStyle);
    // The "@" format keeps codes as text, so a code such as "00123" keeps its leading zeros.
    ws.mutableColumn(kCodeColumn).style = textId;

    for (int c = 1; c <= kPrecountColumns; ++c) ws.setText(1, c, kHeaders[c - 1]);
    for (size_t i = 0; i < items.size(); ++i) {
        const int r = static_cast<int>(i) + 2;
        const PrecountRow& item = items[i];
        // Column 1 is renumbered from 1 instead of carrying the first row's 行号.
        ws.setNumber(r, 1, static_cast<double>(i + 1));
        ws.setText(r, kCodeColumn, item[kCodeColumn - 1].text);
        ws.setStyleId(r, kCodeColumn, textId);
        for (int c = 3; c <= kPrecountColumns; ++c) sheet::enter(ws, r, c, item[c - 1]);
    }
    sheet::autoFitColumns(ws, 1, kPrecountColumns);
    return book;
}

}  // namespace tandorel::edt
