#pragma once
// A 星锐 stock-count detail export reshaped into the tab-separated text that E店通
// imports: title and header rows dropped, the closing total row dropped, and per data
// row seven fields (export columns A and B, four empty fields, export column G), each
// the cell's value as its number format shows it in a column wide enough for it, trimmed
// of blanks, with any TAB, CR or LF inside turned into a blank.

#include <string>

#include "sheet/model.h"

namespace tandorel::countsheet {

struct CountSheetText {
    int rowsBefore = 0;          // last row with a value in column A, before the edits
    int rowsAfter = 0;           // the same after them (1 also when no data row is left)
    bool blankedBreaks = false;  // a field held a TAB, CR or LF, now a blank
    // Every line followed by CR LF (UTF-8; the caller encodes it).
    std::string lines;
};

// Edits `sheet` in place as the conversion does (the caller's copy of the export).
CountSheetText convertCountSheet(sheet::Worksheet& sheet);

}  // namespace tandorel::countsheet
