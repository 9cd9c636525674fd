#pragma once
// A format code taken apart: sections of tokens, ready for the renderer.
// Parsing never fails: what Excel would refuse to accept is read leniently as
// literal text, since the codes come from files other programs wrote.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandorel::sheet::numfmt {

enum class TokenKind : uint8_t {
    Literal,      // text shown as is (quoted, escaped, _x blank, currency of [$..])
    General,      // the General format in place
    Digit,        // 0, # or ? (ch holds which)
    Point,        // decimal point of a number
    Group,        // thousands separator between integer digits
    Percent,      // multiplies by 100 and shows %
    Exponent,     // E+ or E- (plus: show the sign of positive exponents)
    Slash,        // fraction bar
    Denominator,  // a fixed fraction denominator such as /4 or /16
    Text,         // @, the text value
    // date and time parts
    Year,       // width 2 or 4
    Month,      // width 1..5 (3 short name, 4 long name, 5 initial)
    Day,        // width 1..4 (3 short weekday, 4 long weekday)
    Weekday,    // aaa / aaaa: Chinese weekday, width 3 or 4
    Hour,       // width 1..2
    Minute,     // width 1..2
    Second,     // width 1..2
    SubSecond,  // .0, .00, .000 after seconds; width = digits
    AmPm,       // AM/PM, A/P or 上午/下午; text holds the marker as written
};

// Elapsed parts ([h], [mm], [ss]) are Hour/Minute/Second with `elapsed` set.
struct Token {
    TokenKind kind = TokenKind::Literal;
    char ch = 0;    // Digit: '0', '#' or '?'
    int width = 0;  // date parts, Denominator value for Denominator
    bool elapsed = false;
    bool plus = false;  // Exponent: E+
    std::string text;   // Literal text, AmPm marker as written
};

enum class Compare : uint8_t { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

struct Condition {
    Compare op = Compare::Equal;
    double operand = 0;
    bool matches(double v) const;
};

enum class SectionKind : uint8_t { Number, DateTime, Text, General };

struct Section {
    SectionKind kind = SectionKind::Number;
    std::vector<Token> tokens;
    std::optional<Condition> condition;
    // Number sections
    bool grouping = false;  // thousands separators between integer digits
    int scaleDown = 0;      // trailing commas: divide by 1000 per comma
    int percents = 0;       // each % multiplies by 100
    bool hasExponent = false;
    bool hasFraction = false;
    int decimals = 0;  // digit placeholders after the decimal point (no exponent)
    // DateTime sections
    bool twelveHour = false;
    bool hasElapsed = false;
    bool hasDatePart = false;  // y, m (month), d, weekday: needs a real calendar date
    int subSecondDigits = 0;
    bool hasTextPlaceholder = false;  // contains @
};

struct FormatCode {
    std::vector<Section> sections;  // as written, at most 4
    // Resolved roles: indexes into `sections`, -1 when absent.
    std::vector<int> numeric;  // the sections numbers choose from, in order
    int text = -1;             // the section text values go through
};

FormatCode parseFormatCode(std::string_view code);

}  // namespace tandorel::sheet::numfmt
