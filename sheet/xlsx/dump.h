#pragma once
// A plain-text listing of a workbook's cells, one line per non-empty cell:
//
//   Sheet1!A1<TAB>n<TAB>12.5
//   Sheet1!B1<TAB>s<TAB>first line\nsecond
//
// Types are n (number), s (text), b (boolean, TRUE/FALSE) and e (error, its text).
// Numbers are in the shortest form that reads back to the same double, plain between
// 1e-4 and 1e16 and with an exponent outside (1e-05, 1.5e+16), as Python's repr()
// writes them without its ".0"; so a listing made by openpyxl can be compared line by
// line. Text escapes backslash, tab, newline and carriage return as \\ \t \n \r.

#include <ostream>
#include <string>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::sheet {

struct DumpOptions {
    bool displayed = false;  // the text the cell shows instead of its value
    bool styles = false;     // a fourth column describing the cell's style
};

std::string dumpNumber(double v);
std::string dumpEscape(std::string_view text);
std::string dumpStyle(const Style& s);
void dumpWorkbook(const Workbook& book, std::ostream& out, const DumpOptions& options = {});

}  // namespace tandorel::sheet
