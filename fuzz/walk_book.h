#pragma once
// What the fuzz targets do with a workbook that was read: everything a step would touch.
// Every cell's style and displayed text go through the number-format parser and renderer,
// whose input (format codes, values, column widths) comes straight from the file.

#include <cstddef>

#include "sheet/display.h"
#include "sheet/model.h"

namespace tandorel::fuzz {

inline size_t walkBook(const sheet::Workbook& book) {
    size_t seen = 0;
    for (int i = 0; i < book.sheetCount(); ++i) {
        const sheet::Worksheet& ws = book.sheet(i);
        seen += ws.cellCount();
        if (auto used = ws.usedRange()) seen += static_cast<size_t>(used->rows() > 0);
        for (const sheet::Range& m : ws.merges()) seen += static_cast<size_t>(m.cols() > 0);
        ws.forEachCell([&](int row, const sheet::Cell& c) {
            seen += ws.style(row, c.col).numFmt.size();
            seen += sheet::displayText(ws, row, c.col).size();
        });
    }
    return seen;
}

}  // namespace tandorel::fuzz
