#include "stocktake_edt/cell_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tandorel::edt {

using sheet::CellType;
using sheet::Value;

std::string trimBlanks(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

std::string valueText(const Value& v) {
    switch (v.type) {
        case CellType::Empty:
            return {};
        case CellType::Text:
            return v.text;
        case CellType::Boolean:
            return v.boolean ? "TRUE" : "FALSE";
        case CellType::Error:
            return std::string(sheet::errorText(v.error));
        case CellType::Number: {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.15G", v.number);
            return buf;
        }
    }
    return {};
}

std::string trimmedText(const Value& v) {
    return trimBlanks(valueText(v));
}

std::optional<double> parseNumeric(std::string_view text) {
    std::string s = trimBlanks(text);
    std::string plain;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            digits = true;
        } else if (c == ',' && !point && digits) {
            continue;
        } else if (c == '.' && !point) {
            plain += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::string exp = "e";
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        size_t start = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp += s[j++];
        if (j == start) return std::nullopt;
        plain += exp;
        i = j;
    }
    if (i != s.size()) return std::nullopt;
    double v = std::strtod(plain.c_str(), nullptr);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

bool isNumeric(std::string_view text) {
    return parseNumeric(text).has_value();
}

std::string formatWhole(double v) {
    double r = std::round(v);
    if (std::fabs(r) >= 1e15) {
        // Beyond 15 significant digits Excel shows zeros.
        char sig[40];
        std::snprintf(sig, sizeof sig, "%.14e", r);
        r = std::strtod(sig, nullptr);
    }
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", r);
    std::string s = buf;
    return s == "-0" ? "0" : s;
}

Value ordinaryEntry(const Value& v) {
    if (v.type != CellType::Text) return v;
    if (auto n = parseNumeric(v.text)) return Value::num(*n);
    return v;
}

}  // namespace tandorel::edt
