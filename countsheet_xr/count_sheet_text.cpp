#include "countsheet_xr/count_sheet_text.h"

#include <algorithm>

#include "sheet/display.h"
#include "sheet/ops.h"

namespace tandorel::countsheet {

namespace {

// Excel's End(xlUp) from the bottom of column A stops on row 1 even when A1 is empty.
int lastRowOfColumnA(const sheet::Worksheet& ws) {
    return std::max(1, ws.lastRowInColumn(1));
}

// 读取单元格文本: empty without a value, else the displayed text without outer blanks.
std::string cellText(const sheet::Worksheet& ws, int row, int col) {
    if (ws.type(row, col) == sheet::CellType::Empty) return {};
    std::string text = sheet::displayText(ws, row, col);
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
    std::string& text = out.lines;
    for (int row = 1; row <= out.rowsAfter; ++row) {
        for (int col = 1; col <= 7; ++col) {
            if (col > 1) text += '\t';
            text += cellText(ws, row, col);
        }
        text += "\r\n";
    }
    return out;
}

}  // namespace tandorel::countsheet
