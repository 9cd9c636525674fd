#pragma once
// What every text-form fuzz target checks on a workbook it read: the model is consistent
// enough to walk and render, and every text in it is valid UTF-8 (the readers convert or
// refuse; none may pass an exporter's stray bytes through).
#include <cstdlib>
#include <string_view>

#include "fuzz/walk_book.h"
#include "sheet/model.h"
#include "sheet/textual/text_input.h"

namespace tandorel::fuzz {

inline void checkTextWorkbook(const sheet::Workbook& book) {
    for (int i = 0; i < book.sheetCount(); ++i) {
        const sheet::Worksheet& ws = book.sheet(i);
        if (!sheet::textual::isUtf8(ws.name())) std::abort();
        (void)ws.usedRange();
        ws.forEachCell([&](int row, const sheet::Cell& c) {
            if (c.type == sheet::CellType::Text && !sheet::textual::isUtf8(ws.text(row, c.col)))
                std::abort();
        });
        for (const sheet::Range& m : ws.merges())
            if (m.firstRow > m.lastRow || m.firstCol > m.lastCol) std::abort();
    }
    // Styles and displayed texts too: a page's number formats reach the renderer here.
    (void)walkBook(book);
}

}  // namespace tandorel::fuzz
