#pragma once
// The <sheetData> element of a worksheet part: every row and cell, written straight into
// one buffer. libxlsxwriter writes the rest of the part (columns, page setup, views) and
// the other parts; handing it the cells one call at a time cost more than everything else
// a large save does, and its package then had to be opened and deflated a second time
// for the merges.
//
// The XML is the one libxlsxwriter's constant-memory mode writes for the same calls, so
// files keep their exact content: inline strings, numbers with 16 significant digits,
// blank cells only where they carry a format, and its rules for row heights and the
// <dimension> reference. Error cells are a formula of the error literal with the literal
// as its cached text ("#N/A" showing "#N/A"), which Excel evaluates to the error itself;
// the model keeps only cached results, so formula cells are written as their values.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "sheet/model.h"

namespace tandorel::sheet::xlsx {

// A cell Excel cannot take.
struct CellRefused : std::runtime_error {
    enum class Why { TextTooLong, OutOfRange };
    CellRefused(int row, int col, Why why)
        : std::runtime_error("cell refused"), row(row), col(col), why(why) {}
    int row;
    int col;
    Why why;
};

// The cellXfs index a style id is written with; nothing for a style that needs no format
// (such cells take their row's or column's format, as in Excel).
using XfOf = std::function<std::optional<int>(uint32_t styleId)>;

struct SheetData {
    std::string dimension;  // the <dimension> reference, e.g. "A1:J60002"
    std::string xml;        // "<sheetData>…</sheetData>", or "<sheetData/>" when empty
};

// Columns that count towards the <dimension> although no cell may stand in them (columns
// given a format, hidden columns of their own width), as first and last column.
using ColumnExtent = std::optional<std::pair<int, int>>;

// Throws CellRefused. `xfOf` is asked once per style id, in the order the cells use them.
SheetData writeSheetData(const Worksheet& sheet, const XfOf& xfOf,
                         ColumnExtent columns = std::nullopt);

// A number as a cell value or attribute: up to 16 significant digits, exponents as
// "1E+20", the same in every locale.
void appendNumber(std::string& out, double value);

// Cell text as element content: markup characters as entities, control characters and
// text that reads as such an escape ("_x0041_") in Excel's _xHHHH_ form, so that the text
// reads back as written.
void appendCellText(std::string& out, std::string_view text);

}  // namespace tandorel::sheet::xlsx
