/*
 * Turns a double's magnitude into significant decimal digits plus a point position (value =
 * 0.digits × 10^point), then rounds and reads them out for formatting. of builds the digits,
 * roundKeeping trims them, and integerDigits and fractionDigits read them; digits never end in
 * '0', and empty digits mean zero.
 */
#include "sheet/numfmt/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tandorel::sheet::numfmt {

Decimal Decimal::of(double absValue) {
    Decimal d;
    // Zero, negative, NaN and infinite input leave digits empty, which reads as zero.
    if (!(absValue > 0) || !std::isfinite(absValue)) return d;
    // Fifteen significant digits, d.dddddddddddddde±xx; to_chars gives printf's digits
    // without its multi-precision arithmetic, which made this the cost of showing a number.
    char buf[40];
    auto res =
        std::to_chars(buf, buf + sizeof buf - 1, absValue, std::chars_format::scientific, 14);
    *res.ptr = '\0';
    d.digits.push_back(buf[0]);
    const char* p = buf + 2;
    while (*p >= '0' && *p <= '9') d.digits.push_back(*p++);
    // Here p points at the 'e'. For example, 1234.5 prints as 1.23450000000000e+03, giving digits
    // "12345" and point 4.
    d.point = std::atoi(p + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

void Decimal::roundKeeping(int keep) {
    if (static_cast<int>(digits.size()) <= keep) return;
    // With keep 0, a first digit of 5 or more still rounds up, so 0.6 becomes 1.
    if (keep < 0 || (keep == 0 && digits[0] < '5')) {
        digits.clear();
        point = 0;
        return;
    }
    bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
            digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++digits[static_cast<size_t>(i)];
        } else {
            // All digits were nines, so the carry adds a digit: keeping 2 of 9.99 gives "1" with
            // point 2, which is 10.
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) point = 0;
}

std::string Decimal::integerDigits() const {
    if (point <= 0 || digits.empty()) return {};
    std::string out = digits.substr(0, static_cast<size_t>(point));
    // Pads with zeros where point passes the last digit, so digits "12" with point 4 give "1200".
    out.append(static_cast<size_t>(point) - out.size(), '0');
    return out;
}

std::string Decimal::fractionDigits(int count) const {
    std::string out;
    out.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        // A negative idx yields leading zeros: 0.05 (digits "5", point -1) gives "05" for count 2.
        int idx = point + i;
        out.push_back(idx >= 0 && idx < static_cast<int>(digits.size())
                          ? digits[static_cast<size_t>(idx)]
                          : '0');
    }
    return out;
}

}  // namespace tandorel::sheet::numfmt
