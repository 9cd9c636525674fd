/*
 * Turns a worksheet cell's value into text in three forms: display text that depends on column
 * width, formatted text that ignores width, and code text that keeps a number's digits. Each
 * worksheet overload looks up the cell, returns "" for a missing or empty cell, and reads the
 * number format from the cell's style. Values that are not numbers go straight to formatValue.
 * Display text limits General output by a character budget taken from the width, and fills with
 * '#' when formatting yields nothing or the measured text is too wide.
 */
#include "sheet/display.h"

#include <algorithm>
#include <cmath>

#include "sheet/numfmt/number_format.h"
#include "sheet/values.h"

namespace tandorel::sheet {

namespace {

// Excel's General fills a standard-width column with 11 characters; narrower columns
// get proportionally fewer.
int generalBudget(double width, bool negative) {
    if (width >= kStandardColumnWidth) return 11;
    // Scales the budget by width: width 5 gives 5*11/8.43 = 6.52, floored to 6. A negative number
    // loses one more character for its sign, giving 5. The 1e-9 keeps a product that should be
    // whole from flooring one too low.
    int chars = static_cast<int>(std::floor(width * 11.0 / kStandardColumnWidth + 1e-9));
    return std::max(0, chars - (negative ? 1 : 0));
}

bool isWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || cp >= 0x20000;
}

// Width of a text in digit widths.
double textUnits(std::string_view s) {
    double units = 0;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            // Narrow ASCII characters, including space, 'i' and 'l', count half a digit width.
            units += std::string_view(".,:;'!|il -/()").find(static_cast<char>(b)) !=
                             std::string_view::npos
                         ? 0.5
                         : 1.0;
            ++i;
            continue;
        }
        // The UTF-8 lead byte gives the sequence length (110xxxxx is 2, 1110xxxx is 3, 11110xxx is
        // 4). A continuation or invalid byte is counted alone as one unit.
        size_t n = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        // Clamps a sequence cut off by the end of the string so reads stay inside it.
        n = std::min(n, s.size() - i);
        // Keeps the lead byte's payload bits: 0x1F for n=2, 0x0F for n=3, 0x07 for n=4.
        char32_t cp = n == 1 ? b : b & (0x7F >> n);
        for (size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        units += isWide(cp) ? 2.0 : 1.0;
        i += n;
    }
    return units;
}

std::string hashes(double width) {
    // Fills whole character widths, but at least one: 8.43 gives 8 '#', and 0.5 gives 1.
    return std::string(static_cast<size_t>(std::max(1.0, std::floor(width))), '#');
}

double columnWidth(const Worksheet& ws, int col) {
    return ws.columnWidth(col).value_or(ws.defaultColumnWidth.value_or(kStandardColumnWidth));
}

}  // namespace

std::string displayText(const Value& value, std::string_view formatCode, double width,
                        bool date1904) {
    if (value.type != CellType::Number) return formatValue(value, formatCode, date1904);
    NumberFormatOptions o;
    o.date1904 = date1904;
    o.generalMaxChars = generalBudget(width, value.number < 0);
    o.negativeTimes = false;
    auto text = formatNumber(value.number, formatCode, o);
    if (!text) return hashes(width);
    // General output is already held to generalMaxChars, so it is not measured again.
    if (isGeneralFormat(formatCode)) return *text;
    // One unit of slack: our unit widths only approximate the font's pixels.
    if (textUnits(*text) > width + 1.0) return hashes(width);
    return *text;
}

double displayWidth(const Worksheet& ws, int row, int col) {
    for (const Range& m : ws.merges()) {
        // Only a merge whose top-left cell is this one sums its columns; other cells inside a
        // merge keep their own column width.
        if (m.firstRow != row || m.firstCol != col) continue;
        double sum = 0;
        for (int c = m.firstCol; c <= m.lastCol; ++c) sum += columnWidth(ws, c);
        return sum;
    }
    return columnWidth(ws, col);
}

std::string displayText(const Worksheet& ws, int row, int col) {
    const Cell* cell = ws.find(row, col);
    if (!cell || cell->type == CellType::Empty) return {};
    Value v = ws.value(row, col);
    const std::string& code = ws.workbook().styles().get(cell->style).numFmt;
    if (v.type != CellType::Number) return formatValue(v, code, ws.workbook().date1904);
    return displayText(v, code, displayWidth(ws, row, col), ws.workbook().date1904);
}

std::string formattedText(const Value& value, std::string_view formatCode, bool date1904) {
    if (value.type != CellType::Number) return formatValue(value, formatCode, date1904);
    NumberFormatOptions o;
    o.date1904 = date1904;
    // Room for Excel's 15 significant digits and a few places more: a whole number below
    // 1e20 and an ordinary fraction come out plain.
    o.generalMaxChars = 20;
    o.negativeTimes = false;
    // Only a date Excel cannot show (negative, past 9999) has no text; Excel fills it.
    return formatNumber(value.number, formatCode, o).value_or("#######");
}

std::string formattedText(const Worksheet& ws, int row, int col) {
    const Cell* cell = ws.find(row, col);
    if (!cell || cell->type == CellType::Empty) return {};
    return formattedText(ws.value(row, col), ws.workbook().styles().get(cell->style).numFmt,
                         ws.workbook().date1904);
}

std::string codeText(const Worksheet& ws, int row, int col) {
    const Cell* cell = ws.find(row, col);
    if (!cell || cell->type == CellType::Empty) return {};
    const Value v = ws.value(row, col);
    // Non-numbers ignore the format entirely.
    if (v.type != CellType::Number) return valueAsText(v);
    const std::string& code = ws.workbook().styles().get(cell->style).numFmt;
    // Only date formats keep their formatted text; every other number format gives the plain
    // digits.
    if (isDateFormat(code)) return formattedText(v, code, ws.workbook().date1904);
    return plainNumber(v.number);
}

}  // namespace tandorel::sheet
