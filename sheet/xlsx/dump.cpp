/*
 * Writes the cell listing sheet by sheet: each non-empty cell becomes a line of name, type letter
 * and escaped value, optionally with the displayed text in place of the value and a fourth style
 * column. dumpNumber picks fixed or scientific form by magnitude and leaves the digits to
 * std::to_chars. dumpStyle names only the attributes that differ from their defaults, and every
 * text field passes through dumpEscape so tabs and newlines cannot break a line.
 */
#include "sheet/xlsx/dump.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "sheet/display.h"
#include "sheet/xlsx/styles_reader.h"

namespace tandorel::sheet {

namespace {

// Only the low 24 bits are printed, as six upper-case hex digits after '#'; any higher bits are
// dropped.
std::string hexColor(Rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return buf;
}

}  // namespace

std::string dumpNumber(double v) {
    char buf[64];
    double a = std::fabs(v);
    // Zero and magnitudes from 1e-4 up to, but not including, 1e16 use fixed form; with no
    // precision given, to_chars writes the shortest digits that read back, so 12.5 -> "12.5" and
    // 1e-5 -> "1e-05".
    auto fmt = (a == 0 || (a >= 1e-4 && a < 1e16)) ? std::chars_format::fixed
                                                   : std::chars_format::scientific;
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, fmt);
    if (ec != std::errc()) return "nan";
    return std::string(buf, end);
}

// Only these four characters are escaped; every other byte, UTF-8 sequences included, passes
// through unchanged.
std::string dumpEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string dumpStyle(const Style& s) {
    // Font name and size are always written; each later attribute appears only when it differs
    // from its default, so equal styles give equal text.
    std::string out = "font:" + s.font.name + "," + dumpNumber(s.font.size);
    if (s.font.bold) out += ",bold";
    if (s.font.italic) out += ",italic";
    if (s.font.strike) out += ",strike";
    if (s.font.underline != Underline::None)
        out += ",underline" + std::to_string(static_cast<int>(s.font.underline));
    if (s.font.color != kAutoColor) out += "," + hexColor(s.font.color);
    // A solid fill shows only its foreground colour or "auto"; any other pattern gives its number
    // and whichever colours are set.
    if (s.fill.solid()) {
        out += " fill:" + (s.fill.fg == kAutoColor ? std::string("auto") : hexColor(s.fill.fg));
    } else if (s.fill.pattern != 0) {
        out += " fill:pattern" + std::to_string(s.fill.pattern);
        if (s.fill.fg != kAutoColor) out += "," + hexColor(s.fill.fg);
        if (s.fill.bg != kAutoColor) out += "," + hexColor(s.fill.bg);
    }
    // Sides are listed in a fixed order, so two listings compare line by line.
    const std::pair<const char*, const Border*> sides[] = {
        {"left", &s.left}, {"right", &s.right}, {"top", &s.top}, {"bottom", &s.bottom}};
    for (const auto& [name, b] : sides) {
        if (b->style == BorderStyle::None) continue;
        out += std::string(" ") + name + ":" + std::string(xlsx::borderStyleName(b->style));
        if (b->color != kAutoColor) out += "," + hexColor(b->color);
    }
    if (s.hAlign != HAlign::General) out += " halign:" + std::to_string(static_cast<int>(s.hAlign));
    if (s.vAlign != VAlign::Bottom) out += " valign:" + std::to_string(static_cast<int>(s.vAlign));
    if (s.wrap) out += " wrap";
    if (s.shrink) out += " shrink";
    if (s.indent) out += " indent:" + std::to_string(s.indent);
    if (s.rotation) out += " rotation:" + std::to_string(s.rotation);
    if (s.numFmt != "General") out += " format:" + s.numFmt;
    if (s.quotePrefix) out += " quote";
    if (!s.locked) out += " unlocked";
    if (s.hidden) out += " hidden";
    // The whole description is escaped, since a font name or number format may hold a tab or
    // newline.
    return dumpEscape(out);
}

void dumpWorkbook(const Workbook& book, std::ostream& out, const DumpOptions& options) {
    for (int i = 0; i < book.sheetCount(); ++i) {
        const Worksheet& ws = book.sheet(i);
        std::string prefix = ws.name() + "!";
        ws.forEachCell([&](int row, const Cell& c) {
            if (c.type == CellType::Empty) return;
            std::string value;
            char type = 'n';
            switch (c.type) {
                case CellType::Number:
                    value = dumpNumber(c.number);
                    break;
                case CellType::Text:
                    type = 's';
                    value = book.strings().get(c.text);
                    break;
                case CellType::Boolean:
                    type = 'b';
                    value = c.boolean ? "TRUE" : "FALSE";
                    break;
                case CellType::Error:
                    type = 'e';
                    value = errorText(c.error);
                    break;
                case CellType::Empty:
                    break;
            }
            // The type letter still follows the stored value when the displayed text replaces it.
            if (options.displayed) value = displayText(ws, row, c.col);
            out << prefix << cellName(row, c.col) << '\t' << type << '\t' << dumpEscape(value);
            if (options.styles) out << '\t' << dumpStyle(book.styles().get(c.style));
            out << '\n';
        });
    }
}

}  // namespace tandorel::sheet
