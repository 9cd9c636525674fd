#include "countsheet_xr/count_sheet_text.h"

#include <algorithm>

#include "sheet/display.h"
#include "sheet/ops.h"

namespace tandorel::countsheet {

namespace {

constexpr int kFields = 7;
constexpr int kCodeColumn = 1;  // 货号

// Excel's End(xlUp) from the bottom of column A stops on row 1 even when A1 is empty.
int lastRowOfColumnA(const sheet::Worksheet& ws) {
    return std::max(1, ws.lastRowInColumn(1));
}

// 读取单元格文本: empty without a value, else the value as its number format shows it in a
// column wide enough (a narrow quantity is not ###, 1,234.00 stays), the item code in
// column A as its digits whatever its format, without outer blanks. A TAB, CR or LF inside
// would split the record E店通 imports: each becomes a blank (a CR LF pair one), and
// `replaced` says so.
std::string cellText(const sheet::Worksheet& ws, int row, int col, bool& replaced) {
    if (ws.type(row, col) == sheet::CellType::Empty) return {};
    const std::string shown =
        col == kCodeColumn ? sheet::codeText(ws, row, col) : sheet::formattedText(ws, row, col);
    std::string text;
    text.reserve(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        if (c != '\t' && c != '\r' && c != '\n') {
            text += c;
            continue;
        }
        replaced = true;
        if (c == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n') ++i;
        text += ' ';
    }
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

CountSheetText convertCountSheet(sheet::Worksheet& ws) {
    CountSheetText out;
    out.rowsBefore = lastRowOfColumnA(ws);

    // The export's own edit sequence, kept step for step so that widths, formats and
    // merges travel with their columns exactly as in the spreadsheet: the displayed
    // texts depend on them.
    sheet::deleteRows(ws, 1, 2);  // title (merged) and header
    sheet::insertColumns(ws, 2);
    sheet::deleteColumns(ws, 5);
    sheet::deleteColumns(ws, 8);
    for (int col : {2, 4, 5, 6}) {
        sheet::clearContents(ws, {1, col, sheet::kMaxRows, col});
    }
    sheet::moveColumn(ws, 3, 2);
    sheet::deleteRows(ws, lastRowOfColumnA(ws));  // the closing total row

    out.rowsAfter = lastRowOfColumnA(ws);
    // Row 1 is where End(xlUp) stops on an empty column: a sheet of title, header and total
    // alone has no data row, and an empty record is not one.
    const auto& firstRow = ws.rowCells(1);
    const bool noDataRow = ws.lastRowInColumn(1) == 0 &&
                           std::none_of(firstRow.begin(), firstRow.end(), [](const sheet::Cell& c) {
                               return c.col <= kFields && c.type != sheet::CellType::Empty;
                           });
    std::string& text = out.lines;
    for (int row = 1; row <= out.rowsAfter && !noDataRow; ++row) {
        for (int col = 1; col <= kFields; ++col) {
            if (col > 1) text += '\t';
            text += cellText(ws, row, col, out.blankedBreaks);
        }
        text += "\r\n";
    }
    return out;
}

}  // namespace tandorel::countsheet
