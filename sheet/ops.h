#pragma once
// Editing operations on a worksheet, with Excel's side effects: inserting or deleting
// rows and columns moves cells, styles, merges, column widths, row heights, the print
// area and the print titles; pasting re-interns styles and texts into the target
// workbook; formatting a range changes one attribute and keeps the others.
//
//   deleteColumns(ws, 4);                        // Columns("D").Delete
//   insertRows(ws, 1);                           // Rows(1).Insert
//   copyRange(src, *parseRange("A1:I1"), dst, 1, 1, Paste::Formats);
//   setBorders(ws, *parseRange("A2:L40"), {BorderStyle::Thin}, kAllBorders);

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sheet/model.h"

namespace tandorel::sheet {
class TextMeasurer;
}

namespace tandorel::sheet {

// ---- rows and columns ---------------------------------------------------------

// Where inserted rows/columns take their formats from: Excel's default copies the row
// above (column to the left), or the one below (right) when there is none above.
enum class InsertFormat { FromAboveOrLeft, FromBelowOrRight, None };

// Inserts `count` empty rows before `row`. Throws ModelError when cells would be pushed
// past the last row of the sheet.
void insertRows(Worksheet& ws, int row, int count = 1,
                InsertFormat format = InsertFormat::FromAboveOrLeft);
// Deletes rows row..row+count-1; the rows below move up. A merge lying wholly in them
// goes away, one they cut shrinks and keeps its value (a deleted top-left cell moves to
// the new top-left, as in Excel); a print area or title rows wholly deleted are removed.
// Columns alike.
void deleteRows(Worksheet& ws, int row, int count = 1);
// Deletes every row marked in `marked` (index 0 is row 1) as deleteRows would one by one
// from the bottom up, in one pass over the sheet however many there are.
void deleteMarkedRows(Worksheet& ws, const std::vector<bool>& marked);
void insertColumns(Worksheet& ws, int col, int count = 1,
                   InsertFormat format = InsertFormat::FromAboveOrLeft);
void deleteColumns(Worksheet& ws, int col, int count = 1);
// Cuts column `from` (cells, width, column style) and inserts it before column
// `before`, as Excel's "insert cut cells": Columns("C").Cut then Columns("B").Insert
// is moveColumn(ws, 3, 2).
void moveColumn(Worksheet& ws, int from, int before);

// ---- copy and paste ---------------------------------------------------------------

enum class Paste { Values, Formats, All };

// Copies `from` of `src` so that its top-left cell lands on (destRow, destCol) of `dst`;
// the sheets may be the same (overlaps are handled) or in different workbooks.
// Values: values only; a blank source cell clears the target's value. Formats: cell
// styles and the merges inside `from`; target values stay. All: both.
void copyRange(const Worksheet& src, const Range& from, Worksheet& dst, int destRow, int destCol,
               Paste what = Paste::All);
// Copies whole rows first..last to dst from destRow on: their cells as `copyRange`
// does, and with formats also their heights and row styles.
void copyRows(const Worksheet& src, int firstRow, int lastRow, Worksheet& dst, int destRow,
              Paste what = Paste::All);
// Copies a whole sheet's cells onto another (Cells.Copy then PasteSpecial): with
// formats also column widths, column styles, row heights and merges.
void copySheetCells(const Worksheet& src, Worksheet& dst, Paste what = Paste::All);

// ---- clearing -------------------------------------------------------------------------

// Removes the values of the range's cells and keeps their styles (ClearContents).
void clearContents(Worksheet& ws, const Range& r);
// Gives the range's cells the workbook's default style and keeps their values
// (ClearFormats).
void clearFormats(Worksheet& ws, const Range& r);
// Takes off borders, fills, font colour, bold, italic and underline and keeps the rest
// (number format, font name and size, alignment), over the whole sheet: cells, row
// styles and column styles.
void clearDecorations(Worksheet& ws);

// ---- formatting ---------------------------------------------------------------------

// Merges the range; like Excel with alerts off, only the top-left value survives.
void mergeCells(Worksheet& ws, const Range& r);

// Applies `edit` to the style of every cell in the range (creating empty styled cells
// where needed). Cells that share a style share the result, so a large range costs one
// intern per distinct style.
void editStyle(Worksheet& ws, const Range& r, const std::function<void(Style&)>& edit);
// The same over whole columns: the column styles, every stored cell of those columns and
// the cells where a row style would otherwise show through.
void editColumnStyle(Worksheet& ws, int firstCol, int lastCol,
                     const std::function<void(Style&)>& edit);

struct FontChange {
    std::optional<std::string> name = std::nullopt;
    std::optional<double> size = std::nullopt;
    std::optional<bool> bold = std::nullopt;
    std::optional<bool> italic = std::nullopt;
    std::optional<Underline> underline = std::nullopt;
    std::optional<Rgb> color = std::nullopt;
};
void setFont(Worksheet& ws, const Range& r, const FontChange& change);
// Fill::solidColor(rgb), or Fill{} for none.
void setFill(Worksheet& ws, const Range& r, const Fill& fill);

// Which lines setBorders draws; inside lines go on both cells that share them.
enum BorderEdges : unsigned {
    kEdgeLeft = 1,
    kEdgeTop = 2,
    kEdgeRight = 4,
    kEdgeBottom = 8,
    kInsideVertical = 16,
    kInsideHorizontal = 32,
    kOutline = 15,
    kAllBorders = 63,
};
void setBorders(Worksheet& ws, const Range& r, const Border& border, unsigned edges);

void setAlignment(Worksheet& ws, const Range& r, std::optional<HAlign> h,
                  std::optional<VAlign> v = std::nullopt);
void setWrap(Worksheet& ws, const Range& r, bool wrap);
void setNumberFormat(Worksheet& ws, const Range& r, const std::string& format);
void setColumnNumberFormat(Worksheet& ws, int firstCol, int lastCol, const std::string& format);

// ---- auto-fit ---------------------------------------------------------------------

// Column widths are estimated from the displayed text: a narrow character is one unit,
// an East-Asian wide one two, scaled by the font size against 11 pt and a little for
// bold; merged cells are left out. Row heights are measured in the cells' fonts (see
// font_metrics.h); merges over several rows are left out, a merge within one row counts
// one line of its font.

// Width in Excel character units (ColumnWidth) that fits `text` in `style`'s font,
// padding included; the longest line counts.
double estimateColumnWidth(std::string_view text, const Style& style);
// Sets each column first..last to fit its widest displayed text in rows
// firstRow..lastRow (all rows when omitted); a column without text gets the sheet's
// default width back.
void autoFitColumns(Worksheet& ws, int firstCol, int lastCol, int firstRow = 1,
                    int lastRow = kMaxRows);
// Height in points of a row holding one line of text in `style`'s font, as Excel on a
// Chinese desktop fits it (desktopFonts()).
double lineHeight(const Style& style);
// Fits each row's height to its tallest cell: lines (explicit breaks, and wrapping at
// the column width when the cell wraps) in the line height of the cell's font, snapped
// to whole pixels as Excel does. Fitted heights are not custom heights. Without
// `fonts`, measured as Excel on a Chinese desktop measures (desktopFonts()): the heights
// the files we write should carry.
void autoFitRows(Worksheet& ws, int firstRow, int lastRow);
void autoFitRows(Worksheet& ws, int firstRow, int lastRow, const TextMeasurer& fonts);

}  // namespace tandorel::sheet
