/*
 * Turns typed text into cell values in two ways: a Basic-style numeric reading (basicNumber,
 * parseNumeric, leadingNumber), and Excel's entry reading, where readEntry sorts text into quoted
 * text, text-format text, booleans, errors and numbers, and store writes the value and changes the
 * cell's style only when its quote prefix or number format must change. enter, enterBlock and
 * parseEntry route through readEntry, and parseEntry keeps only the value. plainNumber,
 * formatWhole and valueAsText render numbers and values back as text without a cell format.
 */
#include "sheet/values.h"

#include <charconv>
#include <cmath>

#include "sheet/numfmt/number_format.h"
#include "sheet/text_util.h"

namespace tandorel::sheet {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are trimmed; newlines remain and make the text non-numeric.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The whole string must parse to a finite value, so "1e999", which is out of range, gives nullopt.
std::optional<double> toDouble(const std::string& s) {
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The number text of a Basic numeric string with its thousands separators dropped;
// nullopt when the text is not numeric. Basic accepts a comma anywhere after the
// first digit of the integer part.
std::optional<std::string> basicNumber(std::string_view text) {
    // For "  -1,234.5 " the result is "-1234.5". A comma before the first digit ends the scan, so
    // ",12" is not numeric, while "1,2,3" gives "123".
    std::string_view s = trimBlanks(text);
    std::string out;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
    size_t digits = 0;
    while (i < s.size() && (isDigit(s[i]) || (s[i] == ',' && digits > 0))) {
        if (s[i] != ',') out += s[i], ++digits;
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        out += s[i++];
        while (i < s.size() && isDigit(s[i])) out += s[i++], ++digits;
    }
    // Fraction digits count too, so ".5" is numeric and "+." is not.
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        out += s[i++];
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
        size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) out += s[i++], ++expDigits;
        // A bare exponent mark such as "1e" makes the text non-numeric.
        if (expDigits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    // from_chars refuses a leading '+', so the sign is dropped.
    if (out[0] == '+') out.erase(0, 1);
    return out;
}

struct EntryNumber {
    double value = 0;
    bool grouped = false;
    bool percent = false;
    bool exponent = false;
    bool decimals = false;
};

// A plain number as Excel's entry reads it. Thousands separators must sit between
// groups of three digits ("1,234" is a number, "1,23" is not). Digits past the 15th
// significant one become zeros, as Excel keeps them.
std::optional<EntryNumber> entryNumber(std::string_view text) {
    std::string_view s = trimBlanks(text);
    EntryNumber n;
    std::string mantissa;
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    size_t group = 0;
    bool firstGroup = true;
    while (i < s.size() && (isDigit(s[i]) || s[i] == ',')) {
        if (s[i] == ',') {
            // The first group takes 1 to 3 digits and later groups exactly 3: "12,345,678" passes,
            // while "1234,567" and ",5" fail.
            if (group == 0 || (firstGroup ? group > 3 : group != 3)) return std::nullopt;
            n.grouped = true;
            firstGroup = false;
            group = 0;
        } else {
            mantissa += s[i];
            ++group;
        }
        ++i;
    }
    // The group after the last comma must also have 3 digits, so "1,23" fails.
    if (n.grouped && group != 3) return std::nullopt;
    size_t intDigits = mantissa.size();
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) mantissa += s[i++];
        // "1." has no decimals, so no two-decimal format follows from it.
        n.decimals = mantissa.size() > intDigits;
    }
    // Text without any digit, such as "." or "%", is not a number.
    if (mantissa.empty()) return std::nullopt;
    std::string exponent;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponent += s[i++];
        size_t start = exponent.size();
        while (i < s.size() && isDigit(s[i])) exponent += s[i++];
        if (exponent.size() == start) return std::nullopt;
        n.exponent = true;
    }
    if (i < s.size() && s[i] == '%') {
        n.percent = true;
        ++i;
    }
    if (i != s.size()) return std::nullopt;
    size_t significant = 0;
    for (char& c : mantissa) {
        // Leading zeros do not count, so "0.000123" keeps all its digits. "1234567890123456789"
        // becomes 1234567890123450000.
        if (significant > 0 || c != '0') ++significant;
        if (significant > 15) c = '0';
    }
    std::string number = std::string(negative ? "-" : "") + mantissa.substr(0, intDigits);
    // ".5" is rebuilt as "0.5".
    if (intDigits == 0) number += '0';
    if (mantissa.size() > intDigits) number += "." + mantissa.substr(intDigits);
    if (!exponent.empty()) number += "e" + exponent;
    auto v = toDouble(number);
    if (!v) return std::nullopt;
    // "12%" gives 0.12.
    n.value = n.percent ? *v / 100 : *v;
    if (std::fabs(n.value) > 9.99999999999999e307) return std::nullopt;
    if (n.value == 0) n.value = 0;  // no negative zero in a cell
    return n;
}

// The format Excel gives a General cell for the way a number was typed.
std::optional<std::string> entryFormat(const EntryNumber& n) {
    // The exponent wins over percent, and percent over grouping. "5%" gives "0%", and "1,234.50"
    // gives "#,##0.00".
    if (n.exponent) return "0.00E+00";
    if (n.percent) return n.decimals ? "0.00%" : "0%";
    if (n.grouped) return n.decimals ? "#,##0.00" : "#,##0";
    return std::nullopt;
}

// quoted sets the cell's quote prefix. format, when present, replaces the cell's number format.
struct Entry {
    Value value;
    bool quoted = false;
    std::optional<std::string> format;
};

// The order matters: a leading apostrophe gives text even in a text-format cell, and a text format
// keeps "TRUE" or "12" as text. Error literals are matched after upper-casing, and anything
// unmatched is stored as text.
Entry readEntry(std::string_view typed, std::string_view format) {
    Entry e;
    if (typed.empty()) return e;
    if (typed.front() == '\'') {
        e.quoted = true;
        e.value = Value::str(std::string(typed.substr(1)));
        return e;
    }
    if (isTextFormat(format)) {
        e.value = Value::str(std::string(typed));
        return e;
    }
    if (equalsIgnoreCase(typed, "TRUE") || equalsIgnoreCase(typed, "FALSE")) {
        e.value = Value::boolean_(equalsIgnoreCase(typed, "TRUE"));
        return e;
    }
    if (typed.front() == '#') {
        if (auto err = errorFromText(toUpper(typed))) {
            e.value = Value::err(*err);
            return e;
        }
    }
    if (auto n = entryNumber(typed)) {
        e.value = Value::num(n->value);
        // An automatic format is given only to a General cell, so a cell with its own format keeps
        // it.
        if (equalsIgnoreCase(format, "General")) e.format = entryFormat(*n);
        return e;
    }
    e.value = Value::str(std::string(typed));
    return e;
}

void store(Worksheet& ws, int row, int col, const Entry& e) {
    // An empty entry clears the value and leaves the style as it is.
    if (e.value.empty()) {
        ws.clearValue(row, col);
        return;
    }
    ws.setValue(row, col, e.value);
    const Style& current = ws.style(row, col);
    // The style is rewritten only when something changes. A plain entry into a cell that had a
    // quote prefix does clear the prefix.
    if (current.quotePrefix == e.quoted && (!e.format || *e.format == current.numFmt)) return;
    Style s = current;
    s.quotePrefix = e.quoted;
    if (e.format) s.numFmt = *e.format;
    ws.setStyle(row, col, s);
}

}  // namespace

bool isNumeric(std::string_view text) {
    // A number too large for a double ("9E999") is not numeric to Basic either: it overflows.
    return parseNumeric(text).has_value();
}

// Only Number values and numeric text count; booleans do not.
bool isNumeric(const Value& value) {
    return value.type == CellType::Number ||
           (value.type == CellType::Text && isNumeric(value.text));
}

std::optional<double> parseNumeric(std::string_view text) {
    auto s = basicNumber(text);
    return s ? toDouble(*s) : std::nullopt;
}

std::optional<double> numericValue(const Value& value) {
    if (value.type == CellType::Number) return value.number;
    if (value.type == CellType::Text) return parseNumeric(value.text);
    return std::nullopt;
}

// Reads the numeric prefix of the text and ignores the rest. Spaces, tabs and newlines are skipped
// even between digits, so " 1 2 3abc" gives 123. 'd' and 'D' mark an exponent like 'e', so "1d3"
// gives 1000.
double leadingNumber(std::string_view text) {
    std::string s;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    };
    auto digitsInto = [&] {
        size_t n = 0;
        for (skipBlanks(); i < text.size() && isDigit(text[i]); skipBlanks()) s += text[i++], ++n;
        return n;
    };
    skipBlanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) s += text[i++];
    size_t digits = digitsInto();
    if (i < text.size() && text[i] == '.') {
        s += text[i++];
        digits += digitsInto();
    }
    // Text without a leading digit, such as "abc" or "-", gives 0.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        // The exponent counts only when digits follow it.
        std::string mantissa = s;
        size_t back = i;
        s += 'e';
        ++i;
        skipBlanks();
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) s += text[i++];
        // "12east" rolls back to "12" and gives 12.
        if (digitsInto() == 0) {
            s = mantissa;
            i = back;
        }
    }
    // from_chars refuses a leading '+'.
    if (s.front() == '+') s.erase(0, 1);
    // ".5" becomes "0.5" and "-.5" becomes "-0.5".
    if (s.front() == '.' || (s.front() == '-' && s.size() > 1 && s[1] == '.'))
        s.insert(s.front() == '-' ? 1 : 0, "0");
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A too-small exponent underflows to 0; any other out-of-range result gives HUGE_VAL.
    if (ec == std::errc::result_out_of_range)
        return s.find("e-") != std::string::npos ? 0 : HUGE_VAL;
    return ptr == s.data() ? 0 : v;
}

std::string formatWhole(double value) {
    // A whole number of up to 15 digits shows as its digits: item codes and counts, where
    // the general renderer would cost more than the rest of their handling.
    if (std::fabs(value) < 1e15 && std::trunc(value) == value) {
        char buf[24];
        auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        return std::string(buf, res.ptr);
    }
    // Fractions and magnitudes of 1e15 and above go through the number formatter with format "0".
    return formatNumber(value, "0").value_or("0");
}

std::string valueAsText(const Value& v) {
    switch (v.type) {
        case CellType::Empty:
            return {};
        case CellType::Text:
            return v.text;
        case CellType::Boolean:
            return v.boolean ? "TRUE" : "FALSE";
        case CellType::Error:
            return std::string(errorText(v.error));
        case CellType::Number:
            // Numbers are spelled by plainNumber, not by any cell format.
            return plainNumber(v.number);
    }
    return {};
}

std::string plainNumber(double value) {
    if (value == 0) return "0";
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // to_chars without a precision gives the shortest scientific spelling that reads back to the
    // same double. The digits and exponent are taken from it.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    size_t ePos = sci.find('e');
    int exponent = std::stoi(sci.substr(ePos + 1));
    // 1e21 gives "1e+21", and 1.5e-7 gives "1.5e-7".
    if (exponent < -6 || exponent >= 21) {
        // JavaScript's spelling: no zero padding in the exponent ("1e-7", "1e+21").
        std::string mantissa = sci.substr(0, ePos);
        return mantissa + (exponent < 0 ? "e-" : "e+") + std::to_string(std::abs(exponent));
    }
    bool negative = sci[0] == '-';
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (isDigit(c)) digits += c;
    std::string out;
    if (exponent < 0) {
        // 0.00012 arrives as "1.2e-04": exponent -4 gives "0." + "000" + "12", that is "0.00012".
        out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        size_t intLen = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intLen) {
            // 100 arrives as "1e+02": 1 digit with an integer length of 3 gives "100". 1234.5
            // gives "1234" + "." + "5".
            out = digits + std::string(intLen - digits.size(), '0');
        } else {
            out = digits.substr(0, intLen) + "." + digits.substr(intLen);
        }
    }
    return negative ? "-" + out : out;
}

Value parseEntry(std::string_view typed, std::string_view cellNumberFormat) {
    return readEntry(typed, cellNumberFormat).value;
}

void enter(Worksheet& ws, int row, int col, std::string_view typed) {
    // The entry is read against the cell's current number format.
    store(ws, row, col, readEntry(typed, ws.style(row, col).numFmt));
}

// Text values go through entry reading, so text "12" is stored as a number and "'abc" loses its
// apostrophe. Other types are stored as they are, and the quote prefix is cleared.
void enter(Worksheet& ws, int row, int col, const Value& value) {
    if (value.type == CellType::Text) {
        enter(ws, row, col, std::string_view(value.text));
        return;
    }
    Entry e;
    e.value = value;
    store(ws, row, col, e);
}

void enterBlock(Worksheet& ws, int topRow, int leftCol,
                const std::vector<std::vector<Value>>& block) {
    // Rows may differ in length. An empty Value clears its cell.
    for (size_t r = 0; r < block.size(); ++r)
        for (size_t c = 0; c < block[r].size(); ++c)
            enter(ws, topRow + static_cast<int>(r), leftCol + static_cast<int>(c), block[r][c]);
}

}  // namespace tandorel::sheet
