#include "sheet/numfmt/format_code.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tandorel::sheet::numfmt {

bool Condition::matches(double v) const {
    switch (op) {
        case Compare::Less:
            return v < operand;
        case Compare::LessEqual:
            return v <= operand;
        case Compare::Greater:
            return v > operand;
        case Compare::GreaterEqual:
            return v >= operand;
        case Compare::Equal:
            return v == operand;
        case Compare::NotEqual:
            return v != operand;
    }
    return false;
}

namespace {

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool startsWithNoCase(std::string_view s, size_t at, std::string_view word) {
    if (s.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (lower(s[at + i]) != word[i]) return false;
    return true;
}

// Length of the UTF-8 sequence starting at s[i] (1 for a stray byte).
size_t codePointLength(std::string_view s, size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    return std::min(n, s.size() - i);
}

std::vector<std::string_view> splitSections(std::string_view code) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == '"') {
            size_t end = code.find('"', i + 1);
            i = end == std::string_view::npos ? code.size() - 1 : end;
        } else if (c == '[') {
            size_t end = code.find(']', i + 1);
            if (end != std::string_view::npos) i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            if (i + 1 < code.size()) i += codePointLength(code, i + 1);
        } else if (c == ';') {
            out.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(code.substr(start));
    return out;
}

Token literal(std::string text) {
    Token t;
    t.kind = TokenKind::Literal;
    t.text = std::move(text);
    return t;
}

Token make(TokenKind kind, std::string_view raw, int width = 0) {
    Token t;
    t.kind = kind;
    t.text = std::string(raw);
    t.width = width;
    return t;
}

std::optional<Condition> parseCondition(std::string_view s) {
    Condition c;
    size_t n = 1;
    if (s.starts_with("<="))
        c.op = Compare::LessEqual, n = 2;
    else if (s.starts_with(">="))
        c.op = Compare::GreaterEqual, n = 2;
    else if (s.starts_with("<>"))
        c.op = Compare::NotEqual, n = 2;
    else if (s[0] == '<')
        c.op = Compare::Less;
    else if (s[0] == '>')
        c.op = Compare::Greater;
    else
        c.op = Compare::Equal;
    std::string_view num = s.substr(n);
    while (!num.empty() && num.front() == ' ') num.remove_prefix(1);
    if (!num.empty() && num.front() == '+') num.remove_prefix(1);
    auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), c.operand);
    if (ec != std::errc() || ptr != num.data() + num.size()) return std::nullopt;
    return c;
}

// Reads a bracketed code: elapsed time parts, conditions, currency/locale; colours,
// [DBNum] and other codes only change appearance and are dropped.
void readBracket(std::string_view inner, std::string_view raw, Section& sec) {
    if (inner.empty()) return;
    char first = lower(inner[0]);
    if (first == 'h' || first == 'm' || first == 's') {
        bool same =
            std::all_of(inner.begin(), inner.end(), [&](char c) { return lower(c) == first; });
        if (same) {
            TokenKind kind = first == 'h'   ? TokenKind::Hour
                             : first == 'm' ? TokenKind::Minute
                                            : TokenKind::Second;
            Token t = make(kind, raw, static_cast<int>(inner.size()));
            t.elapsed = true;
            sec.tokens.push_back(std::move(t));
            return;
        }
    }
    if (first == '<' || first == '>' || first == '=') {
        if (auto c = parseCondition(inner)) sec.condition = c;
        return;
    }
    if (first == '$') {
        // [$¥-804]: the currency text shows, the locale after '-' does not.
        std::string_view cur = inner.substr(1);
        cur = cur.substr(0, cur.find('-'));
        if (!cur.empty()) sec.tokens.push_back(literal(std::string(cur)));
    }
}

int runLength(std::string_view s, size_t i, char lowerLetter) {
    size_t j = i;
    while (j < s.size() && lower(s[j]) == lowerLetter) ++j;
    return static_cast<int>(j - i);
}

// Letters that repeat to widen a date part: m (mmm names, mmmmm initials), d (ddd,
// dddd weekdays), h, s.
struct DatePartCode {
    char letter;
    TokenKind kind;
    int maxWidth;
};
constexpr DatePartCode kDatePartCodes[] = {{'m', TokenKind::Month, 5},
                                           {'d', TokenKind::Day, 4},
                                           {'h', TokenKind::Hour, 2},
                                           {'s', TokenKind::Second, 2}};

const DatePartCode* datePartCode(char lowerLetter) {
    for (const DatePartCode& c : kDatePartCodes)
        if (c.letter == lowerLetter) return &c;
    return nullptr;
}

constexpr std::string_view kChineseAmPm = "上午/下午";

void tokenize(std::string_view s, Section& sec) {
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        char lc = lower(c);
        if (c == '"') {
            size_t end = s.find('"', i + 1);
            if (end == std::string_view::npos) end = s.size();
            sec.tokens.push_back(literal(std::string(s.substr(i + 1, end - i - 1))));
            i = end + 1;
        } else if (c == '\\') {
            if (i + 1 >= s.size()) break;
            size_t n = codePointLength(s, i + 1);
            sec.tokens.push_back(literal(std::string(s.substr(i + 1, n))));
            i += 1 + n;
        } else if (c == '_') {
            // Room for the next character: one blank stands for it.
            sec.tokens.push_back(literal(" "));
            i += 1 + (i + 1 < s.size() ? codePointLength(s, i + 1) : 0);
        } else if (c == '*') {
            // Repeat-to-fill: the text has no cell width to fill, so nothing shows.
            i += 1 + (i + 1 < s.size() ? codePointLength(s, i + 1) : 0);
        } else if (c == '[') {
            size_t end = s.find(']', i + 1);
            if (end == std::string_view::npos) {
                sec.tokens.push_back(literal("["));
                ++i;
                continue;
            }
            readBracket(s.substr(i + 1, end - i - 1), s.substr(i, end - i + 1), sec);
            i = end + 1;
        } else if (c == '0' || c == '#' || c == '?') {
            Token t = make(TokenKind::Digit, s.substr(i, 1));
            t.ch = c;
            sec.tokens.push_back(std::move(t));
            ++i;
        } else if (c == '.') {
            sec.tokens.push_back(make(TokenKind::Point, "."));
            ++i;
        } else if (c == ',') {
            sec.tokens.push_back(make(TokenKind::Group, ","));
            ++i;
        } else if (c == '%') {
            sec.tokens.push_back(make(TokenKind::Percent, "%"));
            ++i;
        } else if (lc == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            Token t = make(TokenKind::Exponent, s.substr(i, 2));
            t.plus = s[i + 1] == '+';
            sec.tokens.push_back(std::move(t));
            i += 2;
        } else if (c == '/') {
            sec.tokens.push_back(make(TokenKind::Slash, "/"));
            ++i;
        } else if (c == '@') {
            sec.tokens.push_back(make(TokenKind::Text, "@"));
            ++i;
        } else if (lc == 'g' && startsWithNoCase(s, i, "general")) {
            sec.tokens.push_back(make(TokenKind::General, s.substr(i, 7)));
            i += 7;
        } else if (lc == 'y' || lc == 'e') {
            int n = runLength(s, i, lc);
            int width = lc == 'e' || n > 2 ? 4 : 2;
            sec.tokens.push_back(make(TokenKind::Year, s.substr(i, n), width));
            i += n;
        } else if (const DatePartCode* part = datePartCode(lc)) {
            int n = runLength(s, i, lc);
            sec.tokens.push_back(make(part->kind, s.substr(i, n), std::min(n, part->maxWidth)));
            i += static_cast<size_t>(n);
        } else if (lc == 'a' && startsWithNoCase(s, i, "am/pm")) {
            sec.tokens.push_back(make(TokenKind::AmPm, "AM/PM"));
            i += 5;
        } else if (lc == 'a' && startsWithNoCase(s, i, "a/p")) {
            sec.tokens.push_back(make(TokenKind::AmPm, s.substr(i, 3)));
            i += 3;
        } else if (lc == 'a' && runLength(s, i, 'a') >= 3) {
            int n = runLength(s, i, 'a');
            sec.tokens.push_back(make(TokenKind::Weekday, s.substr(i, n), std::min(n, 4)));
            i += n;
        } else if (s.substr(i).starts_with(kChineseAmPm)) {
            sec.tokens.push_back(make(TokenKind::AmPm, kChineseAmPm));
            i += kChineseAmPm.size();
        } else {
            size_t n = codePointLength(s, i);
            sec.tokens.push_back(literal(std::string(s.substr(i, n))));
            i += n;
        }
    }
}

bool isDatePart(TokenKind k) {
    switch (k) {
        case TokenKind::Year:
        case TokenKind::Month:
        case TokenKind::Day:
        case TokenKind::Weekday:
        case TokenKind::Hour:
        case TokenKind::Minute:
        case TokenKind::Second:
        case TokenKind::AmPm:
            return true;
        default:
            return false;
    }
}

// Turns a token the section kind gives no meaning into the characters it was written as.
void demote(Token& t) {
    t.kind = TokenKind::Literal;
    t.elapsed = false;
}

// 'm' and 'mm' are minutes right after an hour or a second, or right before a second;
// everywhere else they are months.
void resolveMinutes(Section& sec) {
    std::vector<size_t> parts;
    for (size_t i = 0; i < sec.tokens.size(); ++i)
        if (isDatePart(sec.tokens[i].kind) && sec.tokens[i].kind != TokenKind::AmPm)
            parts.push_back(i);
    for (size_t p = 0; p < parts.size(); ++p) {
        Token& t = sec.tokens[parts[p]];
        if (t.kind != TokenKind::Month || t.width > 2) continue;
        bool afterTime = p > 0 && (sec.tokens[parts[p - 1]].kind == TokenKind::Hour ||
                                   sec.tokens[parts[p - 1]].kind == TokenKind::Second);
        bool beforeSecond =
            p + 1 < parts.size() && sec.tokens[parts[p + 1]].kind == TokenKind::Second;
        if (afterTime || beforeSecond) t.kind = TokenKind::Minute;
    }
}

void finishDateTime(Section& sec) {
    sec.kind = SectionKind::DateTime;
    resolveMinutes(sec);
    bool elapsedUnit[3] = {false, false, false};
    auto unit = [](TokenKind k) {
        return k == TokenKind::Hour     ? 0
               : k == TokenKind::Minute ? 1
               : k == TokenKind::Second ? 2
                                        : -1;
    };
    bool seenSecond = false;
    for (size_t i = 0; i < sec.tokens.size(); ++i) {
        Token& t = sec.tokens[i];
        if (int u = unit(t.kind); u >= 0 && t.elapsed) elapsedUnit[u] = true;
        if (t.kind == TokenKind::Second) seenSecond = true;
        if (t.kind == TokenKind::Point && seenSecond) {
            // Fractions of a second: ".0" to ".000".
            size_t j = i + 1;
            while (j < sec.tokens.size() && sec.tokens[j].kind == TokenKind::Digit &&
                   sec.tokens[j].ch == '0')
                ++j;
            int digits = static_cast<int>(j - i - 1);
            if (digits > 0) {
                t.kind = TokenKind::SubSecond;
                t.width = std::min(digits, 3);
                t.text = std::string(".") + std::string(static_cast<size_t>(digits), '0');
                sec.subSecondDigits = std::max(sec.subSecondDigits, t.width);
                sec.tokens.erase(sec.tokens.begin() + static_cast<long>(i) + 1,
                                 sec.tokens.begin() + static_cast<long>(j));
                continue;
            }
        }
        if (!isDatePart(t.kind) && t.kind != TokenKind::Literal) demote(t);
    }
    for (Token& t : sec.tokens) {
        // Once a unit is elapsed in a section, its other spellings there count the total too.
        if (int u = unit(t.kind); u >= 0 && elapsedUnit[u]) t.elapsed = true;
        if (t.kind == TokenKind::AmPm) sec.twelveHour = true;
        if (t.elapsed) sec.hasElapsed = true;
        if (t.kind == TokenKind::Year || t.kind == TokenKind::Month || t.kind == TokenKind::Day ||
            t.kind == TokenKind::Weekday)
            sec.hasDatePart = true;
    }
}

bool isDigitLiteral(const Token& t) {
    return t.kind == TokenKind::Literal && t.text.size() == 1 && t.text[0] >= '1' &&
           t.text[0] <= '9';
}

// A slash between digit placeholders is a fraction bar; digits after it that are not
// placeholders fix the denominator ("?/4", "# ??/16").
bool resolveFraction(Section& sec) {
    auto& tk = sec.tokens;
    auto slash = std::find_if(tk.begin(), tk.end(),
                              [](const Token& t) { return t.kind == TokenKind::Slash; });
    if (slash == tk.end() || slash == tk.begin() || std::prev(slash)->kind != TokenKind::Digit)
        return false;
    auto denEnd = std::next(slash);
    bool fixed = false;
    std::string den;
    while (denEnd != tk.end() && (denEnd->kind == TokenKind::Digit || isDigitLiteral(*denEnd))) {
        fixed = fixed || denEnd->kind == TokenKind::Literal;
        den += denEnd->kind == TokenKind::Literal ? denEnd->text[0] : denEnd->ch;
        ++denEnd;
    }
    if (den.empty()) return false;
    if (fixed) {
        int value = 0;
        for (char c : den)
            value = std::min(value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0), 1000000);
        Token d = make(TokenKind::Denominator, den, std::max(value, 1));
        size_t at = static_cast<size_t>(std::next(slash) - tk.begin());
        tk.erase(std::next(slash), denEnd);
        tk.insert(tk.begin() + static_cast<long>(at), std::move(d));
    }
    sec.hasFraction = true;
    return true;
}

void finishNumber(Section& sec) {
    sec.kind = SectionKind::Number;
    auto& tk = sec.tokens;
    resolveFraction(sec);
    for (Token& t : tk)
        if (t.kind == TokenKind::Slash && !sec.hasFraction) demote(t);
    // Commas: between integer digits they group thousands; right after the last digit
    // placeholder each one divides by 1000; anywhere else they are plain commas.
    bool afterPoint = false;
    for (size_t i = 0; i < tk.size(); ++i) {
        if (tk[i].kind == TokenKind::Point) afterPoint = true;
        if (tk[i].kind != TokenKind::Group) continue;
        size_t j = i;
        while (j < tk.size() && tk[j].kind == TokenKind::Group) ++j;
        bool digitBefore = i > 0 && tk[i - 1].kind == TokenKind::Digit;
        bool digitAfter = j < tk.size() && tk[j].kind == TokenKind::Digit;
        if (digitBefore && digitAfter) {
            if (!afterPoint) sec.grouping = true;
            tk.erase(tk.begin() + static_cast<long>(i), tk.begin() + static_cast<long>(j));
        } else if (digitBefore) {
            sec.scaleDown += static_cast<int>(j - i);
            tk.erase(tk.begin() + static_cast<long>(i), tk.begin() + static_cast<long>(j));
        } else {
            for (size_t k = i; k < j; ++k) demote(tk[k]);
            i = j - 1;
            continue;
        }
        --i;
    }
    bool seenPoint = false, seenExponent = false;
    for (Token& t : tk) {
        switch (t.kind) {
            case TokenKind::Point:
                // Only the first point is the decimal point; a fraction has none.
                if (seenPoint || sec.hasFraction || seenExponent) demote(t);
                seenPoint = true;
                break;
            case TokenKind::Digit:
                if (seenPoint && !seenExponent && !sec.hasFraction) ++sec.decimals;
                break;
            case TokenKind::Exponent:
                if (seenExponent || sec.hasFraction) demote(t);
                seenExponent = true;
                break;
            case TokenKind::Percent:
                ++sec.percents;
                break;
            case TokenKind::Text:
                sec.hasTextPlaceholder = true;
                break;
            default:
                break;
        }
    }
    sec.hasExponent = seenExponent && !sec.hasFraction;
}

void mergeLiterals(Section& sec) {
    std::vector<Token> out;
    out.reserve(sec.tokens.size());
    for (Token& t : sec.tokens) {
        if (t.kind == TokenKind::Literal && !out.empty() && out.back().kind == TokenKind::Literal)
            out.back().text += t.text;
        else
            out.push_back(std::move(t));
    }
    sec.tokens = std::move(out);
}

Section parseSection(std::string_view s) {
    Section sec;
    tokenize(s, sec);
    bool hasDate = false, hasNumber = false, hasText = false;
    for (const Token& t : sec.tokens) {
        hasDate = hasDate || isDatePart(t.kind);
        hasNumber = hasNumber || t.kind == TokenKind::Digit || t.kind == TokenKind::General ||
                    t.kind == TokenKind::Percent || t.kind == TokenKind::Exponent;
        hasText = hasText || t.kind == TokenKind::Text;
    }
    if (hasDate) {
        finishDateTime(sec);
    } else if (hasText && !hasNumber) {
        sec.kind = SectionKind::Text;
        sec.hasTextPlaceholder = true;
        for (Token& t : sec.tokens)
            if (t.kind != TokenKind::Text && t.kind != TokenKind::Literal) demote(t);
    } else {
        finishNumber(sec);
        if (sec.tokens.size() == 1 && sec.tokens[0].kind == TokenKind::General)
            sec.kind = SectionKind::General;
    }
    mergeLiterals(sec);
    return sec;
}

}  // namespace

FormatCode parseFormatCode(std::string_view code) {
    FormatCode fc;
    if (code.empty()) code = "General";
    auto parts = splitSections(code);
    if (parts.size() > 4) parts.resize(4);
    for (std::string_view p : parts) fc.sections.push_back(parseSection(p));
    int n = static_cast<int>(fc.sections.size());
    if (n == 4) {
        fc.text = 3;
    } else {
        for (int i = n - 1; i >= 0; --i)
            if (fc.sections[static_cast<size_t>(i)].kind == SectionKind::Text) {
                fc.text = i;
                break;
            }
    }
    for (int i = 0; i < std::min(n, 3); ++i)
        if (i != fc.text) fc.numeric.push_back(i);
    return fc;
}

}  // namespace tandorel::sheet::numfmt
