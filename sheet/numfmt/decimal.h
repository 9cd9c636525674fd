#pragma once
// A non-negative number as Excel holds it for display: at most 15 significant decimal
// digits. Rounding happens on these digits, half away from zero, so 1.005 (binary
// 1.00499999...) shows as 1.01 under "0.00", as in Excel.

#include <string>

namespace tandorel::sheet::numfmt {

struct Decimal {
    std::string digits;  // significant digits, no leading or trailing zeros; empty for 0
    int point = 0;       // value = 0.<digits> x 10^point

    static Decimal of(double absValue);
    bool zero() const { return digits.empty(); }
    // Keeps `decimals` digits after the decimal point (negative: rounds to tens, ...).
    void roundToDecimals(int decimals) { roundKeeping(point + decimals); }
    void roundToSignificant(int count) { roundKeeping(count); }
    // Digits before the decimal point; "" for a value below 1.
    std::string integerDigits() const;
    // Exactly `count` digits after the decimal point, padded with zeros.
    std::string fractionDigits(int count) const;

private:
    void roundKeeping(int keep);
};

}  // namespace tandorel::sheet::numfmt
