// The General format: the shortest faithful text within a character budget.
#include <cmath>
#include <optional>

#include "sheet/numfmt/decimal.h"
#include "sheet/numfmt/number_format.h"

namespace tandorel::sheet {

namespace {

struct Candidate {
    std::string text;
    size_t significant = 0;  // significant digits the text shows
};

std::optional<Candidate> fixedForm(const numfmt::Decimal& d, int maxChars) {
    int intLen = d.point > 0 ? d.point : 1;
    if (intLen > maxChars) return std::nullopt;
    int decimals = maxChars - intLen - 1;
    if (decimals < 0) decimals = 0;
    numfmt::Decimal r = d;
    r.roundToDecimals(decimals);
    if (r.point > maxChars) return std::nullopt;  // 99999999999.6 rounds up to 12 digits
    Candidate c;
    c.text = r.integerDigits();
    if (c.text.empty()) c.text = "0";
    std::string frac = r.fractionDigits(decimals);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) c.text += "." + frac;
    c.significant = r.digits.size();
    return c;
}

std::optional<Candidate> scientificForm(const numfmt::Decimal& d, int maxChars) {
    int exponent = d.point - 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int absExp = exponent < 0 ? -exponent : exponent;
        std::string exp = std::string(exponent < 0 ? "E-" : "E+") + (absExp < 10 ? "0" : "") +
                          std::to_string(absExp);
        int room = maxChars - static_cast<int>(exp.size());
        if (room < 1) return std::nullopt;
        int mantissaDigits = room >= 3 ? room - 1 : 1;  // "d.ddd" or just "d"
        numfmt::Decimal r = d;
        r.roundToSignificant(mantissaDigits);
        if (r.point - 1 != exponent) {  // 9.999996 became 10.00000: one more power of ten
            exponent = r.point - 1;
            continue;
        }
        Candidate c;
        c.text.push_back(r.digits[0]);
        if (r.digits.size() > 1) c.text += "." + r.digits.substr(1);
        c.text += exp;
        c.significant = r.digits.size();
        return c;
    }
    return std::nullopt;
}

}  // namespace

std::string formatGeneral(double value, int maxChars) {
    if (std::isnan(value) || std::isinf(value)) return "#NUM!";
    if (value == 0) return "0";
    if (maxChars < 1) return "#";
    numfmt::Decimal d = numfmt::Decimal::of(std::fabs(value));
    std::string sign = value < 0 ? "-" : "";
    auto fixed = fixedForm(d, maxChars);
    auto sci = scientificForm(d, maxChars);
    // From 1 up, plain digits win whenever they fit. Below 1, leading zeros cost room,
    // so the scientific form wins once it shows more digits (0.0000123456789 shows
    // as 1.23457E-05, while 0.000000001 stays plain).
    bool preferFixed =
        fixed && (d.point >= 1 || !sci ||
                  (fixed->significant > 0 && fixed->significant >= sci->significant));
    if (preferFixed) return sign + fixed->text;
    if (sci) return sign + sci->text;
    return std::string(static_cast<size_t>(maxChars), '#');
}

}  // namespace tandorel::sheet
