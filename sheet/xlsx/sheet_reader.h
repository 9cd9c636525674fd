#pragma once
// One worksheet part, streamed into the model.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sheet/model.h"

namespace tandorel::sheet::xlsx {

class ZipReader;

struct SheetContext {
    const std::vector<uint32_t>& xfStyles;  // cellXfs index -> style pool id
    const std::vector<uint32_t>& strings;   // shared string index -> string pool id
    bool date1904 = false;
    // Row slots the model may still allocate across the workbook: a tiny part can
    // name row 1,048,576 on every sheet, and each such sheet costs a full row table.
    int64_t& rowBudget;
    // Empty cells that carry only a style, which the model may still hold across the
    // workbook. A store's formatted blank area is far smaller; beyond it the formatting
    // of blank cells is let go and values are still read.
    int64_t blankStyleBudget = 4'000'000;
};

void readWorksheet(ZipReader& zip, const std::string& part, Worksheet& ws, SheetContext& ctx);

// "2024-03-05T10:30:00" as an Excel serial date (whole days plus the time of day);
// nullopt when the text is not such a date.
std::optional<double> isoToSerial(std::string_view iso, bool date1904);

}  // namespace tandorel::sheet::xlsx
