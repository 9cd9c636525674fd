// Renders values through parsed format codes.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "sheet/numfmt/decimal.h"
#include "sheet/numfmt/format_code.h"
#include "sheet/numfmt/number_format.h"
#include "sheet/numfmt/serial_date.h"

namespace tandorel::sheet {

using numfmt::Decimal;
using numfmt::FormatCode;
using numfmt::Section;
using numfmt::SectionKind;
using numfmt::Token;
using numfmt::TokenKind;

namespace {

// ---- cache ------------------------------------------------------------------

struct CodeHash {
    using is_transparent = void;
    // Hashing a string_view, together with is_transparent and std::equal_to<>, lets `cache.find`
    // take the caller's string_view directly, so a cache hit never builds a std::string key.
    size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};

// The returned reference points into the cache and stays valid only until a later call on the same
// thread empties it at 4096 entries, so callers use it at once and do not keep it across other
// formatting calls.
const FormatCode& compiled(std::string_view code) {
    // A workbook uses a handful of codes; the bound only guards against a file that
    // carries thousands of distinct ones. One cache per thread: windows run their steps
    // on threads of their own, at the same time.
    static thread_local std::unordered_map<std::string, std::unique_ptr<FormatCode>, CodeHash,
                                           std::equal_to<>>
        cache;
    auto it = cache.find(code);
    if (it != cache.end()) return *it->second;
    // Clearing everything before the insert keeps the map at no more than 4096 entries.
    if (cache.size() >= 4096) cache.clear();
    auto fc = std::make_unique<FormatCode>(numfmt::parseFormatCode(code));
    // Holding each FormatCode through unique_ptr keeps its address fixed when the map rehashes as
    // it grows; only the clear above drops entries.
    return *cache.emplace(std::string(code), std::move(fc)).first->second;
}

// ---- numbers ----------------------------------------------------------------

// Fills the integer digit placeholders of [first, last) right to left; the leftmost
// placeholder takes every digit left over. `digits` is "" for a zero integer part.
std::string integerPart(const std::vector<Token>& tk, size_t first, size_t last,
                        const std::string& digits, bool grouping) {
    std::vector<size_t> slots;
    for (size_t i = first; i < last; ++i)
        if (tk[i].kind == TokenKind::Digit) slots.push_back(i);
    std::vector<std::string> fill(slots.size());
    // `next` walks `digits` from its last character; each placeholder, taken right to left,
    // consumes one digit while any remain.
    int next = static_cast<int>(digits.size()) - 1;
    for (size_t s = slots.size(); s-- > 0;) {
        char ch = tk[slots[s]].ch;
        if (next >= 0) {
            // The leftmost placeholder takes all remaining digits at once: digits "12345" under
            // "#0" give fill "1234" and "5", so "12345" shows in full. Once digits run out, '0'
            // pads with a zero, '?' with a blank and '#' with nothing, so 7 under "000" gives
            // "007".
            fill[s] = s == 0 ? digits.substr(0, static_cast<size_t>(next) + 1)
                             : std::string(1, digits[static_cast<size_t>(next)]);
            next = s == 0 ? -1 : next - 1;
        } else if (ch == '0') {
            fill[s] = "0";
        } else if (ch == '?') {
            fill[s] = " ";
        }
    }
    // Only digit characters are counted toward the groups of three, so blanks from '?' never get a
    // comma: the run "1234567" becomes "1,234,567". The whole grouped run goes into the first slot
    // and the other slots are emptied, while literals between placeholders still come out in their
    // own places.
    if (grouping && !fill.empty()) {
        // Group the whole run of integer digits, shown where the first placeholder is.
        std::string run;
        for (const auto& f : fill) run += f;
        std::string grouped;
        int count = 0;
        for (size_t i = run.size(); i-- > 0;) {
            if (run[i] >= '0' && run[i] <= '9') {
                if (count > 0 && count % 3 == 0) grouped.insert(grouped.begin(), ',');
                ++count;
            }
            grouped.insert(grouped.begin(), run[i]);
        }
        fill.assign(fill.size(), "");
        fill[0] = grouped;
    }
    std::string out;
    size_t s = 0;
    for (size_t i = first; i < last; ++i) {
        if (tk[i].kind == TokenKind::Digit)
            out += fill[s++];
        else if (tk[i].kind == TokenKind::Literal)
            out += tk[i].text;
        else if (tk[i].kind == TokenKind::Percent)
            out += '%';
    }
    return out;
}

// Digits after the point: trailing zeros show for 0, vanish for # and turn blank for ?.
std::string fractionPart(const std::vector<Token>& tk, size_t first, size_t last,
                         const std::string& digits) {
    // `digits` has exactly one character per decimal, from Decimal::fractionDigits; only zeros
    // after the last non-zero digit are treated as trailing. With digits "50", "00" shows "50",
    // "0#" shows "5" and "0?" shows "5 ".
    size_t significant = digits.find_last_not_of('0');
    int lastNonZero = significant == std::string::npos ? -1 : static_cast<int>(significant);
    std::string out;
    int pos = 0;
    for (size_t i = first; i < last; ++i) {
        const Token& t = tk[i];
        if (t.kind == TokenKind::Digit) {
            if (pos <= lastNonZero)
                out += digits[static_cast<size_t>(pos)];
            else if (t.ch == '0')
                out += '0';
            else if (t.ch == '?')
                out += ' ';
            ++pos;
        } else if (t.kind == TokenKind::Literal) {
            out += t.text;
        } else if (t.kind == TokenKind::Percent) {
            out += '%';
        }
    }
    return out;
}

// Returns tk.size() when the kind is absent, which callers use as "not found" and as an end index.
size_t findKind(const std::vector<Token>& tk, TokenKind kind, size_t from = 0) {
    for (size_t i = from; i < tk.size(); ++i)
        if (tk[i].kind == kind) return i;
    return tk.size();
}

Decimal scaled(const Section& s, double a) {
    Decimal d = Decimal::of(a);
    if (!d.zero()) d.point += 2 * s.percents - 3 * s.scaleDown;
    return d;
}

// Tokens outside the number itself (literals, %, General) rendered in place.
std::string plainTokens(const std::vector<Token>& tk, size_t first, size_t last, double a,
                        const NumberFormatOptions& o) {
    // Digit and Point tokens are skipped here; a Text token outputs its written "@".
    std::string out;
    for (size_t i = first; i < last; ++i) {
        const Token& t = tk[i];
        if (t.kind == TokenKind::Literal)
            out += t.text;
        else if (t.kind == TokenKind::Percent)
            out += '%';
        else if (t.kind == TokenKind::General)
            out += formatGeneral(a, o.generalMaxChars);
        else if (t.kind == TokenKind::Text)
            out += t.text;
    }
    return out;
}

std::string renderFixed(const Section& s, double a, const NumberFormatOptions& o) {
    const auto& tk = s.tokens;
    size_t firstDigit = findKind(tk, TokenKind::Digit);
    size_t point = findKind(tk, TokenKind::Point);
    // A number section with neither a placeholder nor a point, such as a quoted text alone, shows
    // only its literals, percent signs and General parts.
    if (firstDigit == tk.size() && point == tk.size()) return plainTokens(tk, 0, tk.size(), a, o);
    Decimal d = scaled(s, a);
    d.roundToDecimals(s.decimals);
    std::string intDigits = d.integerDigits();
    // With no point, `point` is tk.size(), so the integer part spans every token.
    size_t intEnd = point;
    bool intSlots = false;
    for (size_t i = 0; i < intEnd; ++i) intSlots = intSlots || tk[i].kind == TokenKind::Digit;
    std::string out;
    if (intSlots) {
        out = integerPart(tk, 0, intEnd, intDigits, s.grouping);
    } else {
        // Without integer placeholders the integer digits are appended after the leading tokens;
        // for a value below 1 integerDigits() is "", so 0.5 under ".00" shows ".50".
        out = plainTokens(tk, 0, intEnd, a, o) + intDigits;  // ".00" still shows 12.50
    }
    if (point < tk.size())
        out += "." + fractionPart(tk, point + 1, tk.size(), d.fractionDigits(s.decimals));
    return out;
}

std::string renderScientific(const Section& s, double a, const NumberFormatOptions& o) {
    const auto& tk = s.tokens;
    size_t expAt = findKind(tk, TokenKind::Exponent);
    size_t point = findKind(tk, TokenKind::Point);
    // A point written after the exponent is not part of the mantissa, so the mantissa ends at the
    // exponent.
    if (point > expAt) point = expAt;
    int intSlots = 0, fracSlots = 0;
    bool intHash = false;
    for (size_t i = 0; i < expAt; ++i) {
        if (tk[i].kind != TokenKind::Digit) continue;
        if (i < point) {
            ++intSlots;
            intHash = intHash || tk[i].ch == '#';
        } else {
            ++fracSlots;
        }
    }
    // Even a code with no integer placeholder keeps one integer digit in the mantissa.
    if (intSlots == 0) intSlots = 1;
    Decimal d = scaled(s, a);
    int exponent = 0;
    Decimal mantissa;
    if (!d.zero()) {
        int e = d.point - 1;
        // Two passes are enough: rounding can carry the mantissa up by at most one power of ten.
        // Under "0.00E+00", 9.999 first rounds to 10.00 (magnitude 1 > e 0), so the second pass
        // uses e = 1 and gives "1.00E+01".
        for (int attempt = 0; attempt < 2; ++attempt) {
            // With # among the integer placeholders the exponent is a multiple of their
            // count (engineering style, ##0.0E+0); otherwise all of them hold digits.
            if (intHash && intSlots > 1)
                exponent =
                    e >= 0 ? e / intSlots * intSlots : -((-e + intSlots - 1) / intSlots) * intSlots;
            else
                exponent = e - (intSlots - 1);
            // Under "##0.0E+0" (three integer slots, one '#'), 12345 has e = 4 and exponent 3,
            // mantissa 12.345, rounded to 12.3, giving "12.3E+3". For 0.0012, e = -2 rounds down
            // to exponent -3, so the mantissa is 1.2.
            mantissa = d;
            mantissa.point = d.point - exponent;
            mantissa.roundToDecimals(fracSlots);
            int magnitude = mantissa.point - 1 + exponent;
            if (mantissa.zero() || magnitude <= e) break;
            e = magnitude;  // rounding carried into one more digit (9.999 -> 10.00)
        }
    }
    // For a zero value the mantissa stays empty and the exponent 0, so '0' placeholders show zeros
    // and the result reads like "0.00E+00".
    std::string out = integerPart(tk, 0, point, mantissa.integerDigits(), s.grouping);
    if (point < expAt)
        out += "." + fractionPart(tk, point + 1, expAt, mantissa.fractionDigits(fracSlots));
    // Only '0' placeholders after E set the minimum exponent width; '#' there adds no padding.
    int expDigits = 0;
    for (size_t i = expAt + 1; i < tk.size(); ++i)
        if (tk[i].kind == TokenKind::Digit && tk[i].ch == '0') ++expDigits;
    out += 'E';
    if (exponent < 0)
        out += '-';
    else if (tk[expAt].plus)
        out += '+';
    std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(e.size()) < expDigits)
        e.insert(0, static_cast<size_t>(expDigits) - e.size(), '0');
    out += e;
    // After the exponent only non-digit tokens are rendered, after the exponent digits; literals
    // placed between exponent placeholders therefore end up at the end.
    for (size_t i = expAt + 1; i < tk.size(); ++i)
        if (tk[i].kind != TokenKind::Digit) out += plainTokens(tk, i, i + 1, a, o);
    return out;
}

// Best fraction n/d for f with d < 10^width: the closest, the smallest d on a tie.
std::pair<long long, long long> closestFraction(double f, int width) {
    long long maxDen = 1;
    for (int i = 0; i < std::min(width, 4); ++i) maxDen *= 10;
    --maxDen;
    long long bestN = std::llround(f), bestD = 1;
    double bestErr = std::fabs(f - static_cast<double>(bestN));
    for (long long den = 2; den <= maxDen && bestErr > 0; ++den) {
        long long n = std::llround(f * static_cast<double>(den));
        double err = std::fabs(f - static_cast<double>(n) / static_cast<double>(den));
        // Requiring an error smaller by more than 1e-12 keeps the earlier, smaller denominator
        // when two fractions are equally close.
        if (err < bestErr - 1e-12) bestErr = err, bestN = n, bestD = den;
    }
    return {bestN, bestD};
}

std::string pad(const std::string& digits, const std::vector<char>& slots, bool left) {
    std::string padding;
    for (size_t i = digits.size(); i < slots.size(); ++i) {
        char ch = left ? slots[slots.size() - 1 - i] : slots[i];
        if (ch == '?')
            padding += ' ';
        else if (ch == '0' && left)
            padding += '0';
    }
    return left ? padding + digits : digits + padding;
}

std::string renderFraction(const Section& s, double a, const NumberFormatOptions& o) {
    const auto& tk = s.tokens;
    size_t slash = findKind(tk, TokenKind::Slash);
    // The numerator is the unbroken run of digit placeholders directly before the slash.
    size_t numStart = slash;
    while (numStart > 0 && tk[numStart - 1].kind == TokenKind::Digit) --numStart;
    // Layout: prefix, whole-number placeholders, separator, numerator / denominator, suffix.
    size_t intFirst = findKind(tk, TokenKind::Digit);
    // Any digit placeholder ahead of that run makes a whole-number part; without one the value
    // shows as an improper fraction such as 7/4.
    bool hasInt = intFirst < numStart;
    size_t intLast = numStart;  // one past the last whole-number placeholder
    while (hasInt && tk[intLast - 1].kind != TokenKind::Digit) --intLast;
    size_t denEnd = slash + 1;
    long long fixedDen = 0;
    std::vector<char> denSlots;
    if (denEnd < tk.size() && tk[denEnd].kind == TokenKind::Denominator) {
        fixedDen = tk[denEnd++].width;
    } else {
        while (denEnd < tk.size() && tk[denEnd].kind == TokenKind::Digit)
            denSlots.push_back(tk[denEnd++].ch);
    }
    std::vector<char> numSlots;
    for (size_t i = numStart; i < slash; ++i) numSlots.push_back(tk[i].ch);

    // Unlike the other number forms, fractions scale in double arithmetic, so percent and comma
    // scaling apply here with binary rounding.
    double value = a * std::pow(100.0, s.percents) / std::pow(1000.0, s.scaleDown);
    // From 1e15 up a double has no fractional part left to show, so the value falls back to
    // General.
    if (value >= 1e15) return formatGeneral(a, o.generalMaxChars);  // beyond whole-number precision
    double whole = hasInt ? std::floor(value) : 0;
    double f = value - whole;
    long long n = 0, den = 1;
    if (fixedDen > 0) {
        den = fixedDen;
        n = std::llround(f * static_cast<double>(den));
    } else {
        std::tie(n, den) = closestFraction(f, static_cast<int>(denSlots.size()));
    }
    // Rounding the fraction up to a whole carries into the whole part: 2.99 under "# ?/4" rounds
    // to 4/4 and becomes 3 with numerator 0. Without a whole part, a result such as "1/1" stays as
    // it is.
    if (hasInt && n == den) {
        whole += 1;
        n = 0;
    }
    std::string fraction =
        pad(std::to_string(n), numSlots, true) + "/" +
        (fixedDen > 0 ? std::to_string(den) : pad(std::to_string(den), denSlots, false));
    if (!hasInt)
        return plainTokens(tk, 0, numStart, a, o) + fraction +
               plainTokens(tk, denEnd, tk.size(), a, o);

    // A whole part of zero gives "", so '#' shows nothing and 0.75 under "# ?/4" becomes " 3/4".
    std::string wholeDigits = whole >= 1 ? Decimal::of(whole).integerDigits() : "";
    std::string out = plainTokens(tk, 0, intFirst, a, o);
    // Nothing to show at all still shows the 0.
    out += wholeDigits.empty() && n == 0
               ? "0"
               : integerPart(tk, intFirst, intLast, wholeDigits, s.grouping);
    std::string separator = plainTokens(tk, intLast, numStart, a, o);
    // 3.0 under "# ?/4" shows "3" followed by blanks as long as the " " separator plus "0/4".
    if (n == 0) {
        // A whole number keeps the fraction's room as blanks, so columns stay aligned.
        out += std::string(separator.size() + fraction.size(), ' ');
    } else {
        out += separator + fraction;
    }
    return out + plainTokens(tk, denEnd, tk.size(), a, o);
}

std::string renderNumberSection(const Section& s, double a, const NumberFormatOptions& o) {
    // A General section ignores its tokens. The fraction check comes first, and finishNumber never
    // sets hasExponent together with hasFraction.
    if (s.kind == SectionKind::General) return formatGeneral(a, o.generalMaxChars);
    if (s.hasFraction) return renderFraction(s, a, o);
    if (s.hasExponent) return renderScientific(s, a, o);
    return renderFixed(s, a, o);
}

// ---- dates and times --------------------------------------------------------

constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 7> kChineseDays = {"日", "一", "二", "三", "四", "五", "六"};

// Pads to at least `width` and never cuts, so an elapsed hour of 123 under [hh] shows all three
// digits.
std::string padded(long long v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

constexpr double kFirstYear10000 = 2958466;  // 1900 system serial of 10000-01-01

std::optional<std::string> renderDateTime(const Section& s, double a,
                                          const NumberFormatOptions& o) {
    // A 1904-system serial is 1462 days behind the 1900 system, so adding 1462 compares it against
    // the same 10000-01-01 limit.
    if (s.hasDatePart && a + (o.date1904 ? 1462 : 0) >= kFirstYear10000) return std::nullopt;
    long long perSecond = 1;
    // perSecond is 10^subSecondDigits; the parser caps sub-second widths at 3, giving at most
    // 1000.
    for (int i = 0; i < s.subSecondDigits; ++i) perSecond *= 10;
    // Keeps the llround below from overflowing long long.
    if (a * 86400.0 * static_cast<double>(perSecond) >= 9e18) return std::nullopt;  // no such time
    // Excel rounds the time to the smallest unit shown before splitting it up.
    const long long perDay = 86400 * perSecond;
    // One rounding to the smallest unit shown lets a carry move through every part: 0.9999999
    // under "h:mm:ss" becomes the next day at 0:00:00 rather than 23:59:60.
    long long units = std::llround(a * static_cast<double>(perDay));
    long long days = units / perDay;
    long long inDay = units % perDay;
    // Elapsed parts count from serial 0 and include whole days: 1.5 under [h] shows 36.
    long long totalSeconds = units / perSecond;
    int hour = static_cast<int>(inDay / (3600 * perSecond));
    int minute = static_cast<int>(inDay / (60 * perSecond) % 60);
    int second = static_cast<int>(inDay / perSecond % 60);
    long long fraction = inDay % perSecond;
    numfmt::CivilDate date;
    // The calendar date is computed only for sections that show a date part; time-only sections
    // never read it.
    if (s.hasDatePart) date = numfmt::dateFromSerial(days, o.date1904);

    std::string out;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
            case TokenKind::Literal:
                out += t.text;
                break;
            case TokenKind::Year:
                // A two-digit year is the year modulo 100, zero padded, so 2005 shows "05".
                out += t.width == 2 ? padded(date.year % 100, 2) : padded(date.year, 4);
                break;
            case TokenKind::Month: {
                std::string_view name = kMonths[static_cast<size_t>(date.month - 1)];
                if (t.width <= 2)
                    out += padded(date.month, t.width);
                else if (t.width == 3)
                    out += name.substr(0, 3);
                else if (t.width == 4)
                    out += name;
                else
                    out += name.substr(0, 1);
                break;
            }
            case TokenKind::Day:
                if (t.width <= 2)
                    out += padded(date.day, t.width);
                else if (t.width == 3)
                    out += kDays[static_cast<size_t>(date.weekday)].substr(0, 3);
                else
                    out += kDays[static_cast<size_t>(date.weekday)];
                break;
            case TokenKind::Weekday:
                if (t.width == 4) out += "星期";
                out += kChineseDays[static_cast<size_t>(date.weekday)];
                break;
            case TokenKind::Hour:
                // Only units marked elapsed show totals; in "[h]:mm" the minutes stay within 0-59.
                if (t.elapsed)
                    out += padded(totalSeconds / 3600, t.width);
                else if (s.twelveHour)
                    out += padded(hour % 12 == 0 ? 12 : hour % 12, t.width);
                else
                    out += padded(hour, t.width);
                break;
            case TokenKind::Minute:
                out += padded(t.elapsed ? totalSeconds / 60 : minute, t.width);
                break;
            case TokenKind::Second:
                out += padded(t.elapsed ? totalSeconds : second, t.width);
                break;
            case TokenKind::SubSecond:
                // The fraction is padded to the widest sub-second part and then cut to this
                // token's width: with both ".000" and ".0" present, a fraction of 123 shows ".1"
                // at the second.
                out += "." +
                       padded(fraction, s.subSecondDigits).substr(0, static_cast<size_t>(t.width));
                break;
            case TokenKind::AmPm:
                // The tokenizer stores every spelling of AM/PM as "AM/PM". An "a/p" marker keeps
                // the case it was written in, and any other marker is the Chinese pair.
                if (t.text == "AM/PM")
                    out += hour < 12 ? "AM" : "PM";
                else if (t.text.size() == 3)
                    out += hour < 12 ? t.text[0] : t.text[2];
                else
                    out += hour < 12 ? "上午" : "下午";
                break;
            default:
                out += t.text;
                break;
        }
    }
    return out;
}

// ---- sections ---------------------------------------------------------------

struct Choice {
    // Index into FormatCode::sections.
    int section = -1;
    bool minus = false;  // show a minus sign before the section's text
};

// Without conditions: one section takes all (negatives get a minus), two split at 0
// (the second shows the magnitude), three send 0 to the third. With conditions, each
// section but the last takes what its condition (written or implied) accepts, and the
// last takes the rest.
Choice chooseSection(const FormatCode& fc, const std::vector<Section>& secs, double v) {
    const auto& idx = fc.numeric;
    size_t m = idx.size();
    bool conditional = false;
    for (int i : idx)
        conditional = conditional || secs[static_cast<size_t>(i)].condition.has_value();
    if (!conditional) {
        // With no conditions, one section shows -5 as "-" plus its form of 5; with two sections 0
        // goes to the first; with three, 0 goes to the third. fc.numeric must not be empty, which
        // formatNumber checks first.
        if (m == 1 || v > 0 || (v == 0 && m == 2)) return {idx[0], m == 1 && v < 0};
        if (v < 0) return {idx[1], false};
        return {idx[2], false};
    }
    // Under "[>100]0;0.0", 150 takes the first section, 50 the last with no sign, and -5 the last
    // with a minus. An unconditioned first section accepts v > 0 (v >= 0 when there are two
    // sections) and an unconditioned second accepts v < 0.
    for (size_t i = 0; i < m; ++i) {
        if (i + 1 == m) return {idx[i], v < 0};
        const Section& s = secs[static_cast<size_t>(idx[i])];
        bool take = s.condition ? s.condition->matches(v)
                    : i == 0    ? (m == 2 ? v >= 0 : v > 0)
                                : v < 0;
        // Only the implied negative section shows the magnitude without a sign.
        if (take) return {idx[i], v < 0 && !(!s.condition && i == 1)};
    }
    return {idx[m - 1], v < 0};
}

std::string renderText(const FormatCode& fc, std::string_view text) {
    // Without a text section the text shows unchanged.
    if (fc.text < 0) return std::string(text);
    std::string out;
    for (const Token& t : fc.sections[static_cast<size_t>(fc.text)].tokens)
        out += t.kind == TokenKind::Text ? std::string(text) : t.text;
    return out;
}

}  // namespace

std::optional<std::string> formatNumber(double value, std::string_view formatCode,
                                        const NumberFormatOptions& options) {
    // NaN and infinities show "#NUM!" before any section is chosen.
    if (std::isnan(value) || std::isinf(value)) return std::string("#NUM!");
    const FormatCode& fc = compiled(formatCode);
    // A code whose only section is text, such as "@", leaves no numeric section, so numbers show
    // through General.
    if (fc.numeric.empty()) return formatGeneral(value, options.generalMaxChars);
    Choice c = chooseSection(fc, fc.sections, value);
    const Section& s = fc.sections[static_cast<size_t>(c.section)];
    // Sections work on the magnitude; the sign comes only from Choice::minus.
    double a = std::fabs(value);
    std::string sign = c.minus ? "-" : "";
    if (s.kind == SectionKind::DateTime) {
        // Only elapsed times count below zero; a date before the epoch does not exist.
        if (c.minus && !(s.hasElapsed && options.negativeTimes)) return std::nullopt;
        auto text = renderDateTime(s, a, options);
        if (!text) return std::nullopt;
        return sign + *text;
    }
    // A Text-kind section picked for a number shows the signed value through General.
    if (s.kind == SectionKind::Text) return formatGeneral(value, options.generalMaxChars);
    return sign + renderNumberSection(s, a, options);
}

std::string formatValue(const Value& value, std::string_view formatCode, bool date1904) {
    switch (value.type) {
        case CellType::Empty:
            return {};
        case CellType::Number: {
            NumberFormatOptions o;
            o.date1904 = date1904;
            // Only dates that cannot be shown give nullopt here, since negativeTimes stays true;
            // they appear as "#######".
            return formatNumber(value.number, formatCode, o).value_or("#######");
        }
        case CellType::Text:
            return renderText(compiled(formatCode), value.text);
        case CellType::Boolean:
            return value.boolean ? "TRUE" : "FALSE";
        case CellType::Error:
            return std::string(errorText(value.error));
    }
    return {};
}

bool isDateFormat(std::string_view formatCode) {
    const FormatCode& fc = compiled(formatCode);
    // Only the first numeric section decides, so "0;yyyy" is not a date format while "yyyy;0" is.
    return !fc.numeric.empty() &&
           fc.sections[static_cast<size_t>(fc.numeric[0])].kind == SectionKind::DateTime;
}

bool isGeneralFormat(std::string_view formatCode) {
    const FormatCode& fc = compiled(formatCode);
    // Codes such as "@" that leave no numeric section count as General.
    if (fc.numeric.empty()) return true;
    for (int i : fc.numeric)
        if (fc.sections[static_cast<size_t>(i)].kind != SectionKind::General) return false;
    return true;
}

bool isTextFormat(std::string_view formatCode) {
    const FormatCode& fc = compiled(formatCode);
    // fc.text is 0 only when the single section parsed as text, so "@" qualifies and "0" or
    // "General" do not.
    return fc.sections.size() == 1 && fc.text == 0;
}

}  // namespace tandorel::sheet
