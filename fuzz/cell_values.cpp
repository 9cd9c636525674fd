// libFuzzer target: the rules every step applies to the texts of export cells (Basic's
// IsNumeric and Val, the number a code or count text stands for, typed entry) agree with
// one another on any text:
//  - a text is numeric exactly when it has a number, and that number is finite;
//  - the text a number is written back as reads as the same number, numeric again;
//  - Val reads the same number as IsNumeric's rule where both apply (no separators);
//  - "@" cells keep what was typed; entry never makes a non-finite or negative-zero number;
//  - a whole number below 10^15 written with "0" reads back as itself.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sheet/values.h"

namespace {

using namespace tandorel::sheet;

void check(bool ok) {
    if (!ok) std::abort();
}

bool sameNumber(double a, double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the cell's number format, the rest is the cell text.
    static const char* const kFormats[] = {"General", "@", "0.00", "0%", "#,##0", "yyyy-mm-dd"};
    const std::string_view format = kFormats[data[0] % std::size(kFormats)];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::optional<double> number = parseNumeric(text);
    check(isNumeric(text) == number.has_value());
    check(isNumeric(Value::str(std::string(text))) == number.has_value());
    if (number) {
        check(std::isfinite(*number));
        const std::string written = plainNumber(*number);
        const std::optional<double> again = parseNumeric(written);
        check(again && (*again == *number));
        check(valueAsText(Value::num(*number)) == written);
        if (text.find(',') == std::string_view::npos) check(leadingNumber(text) == *number);
        if (std::fabs(*number) < 1e15 && std::trunc(*number) == *number) {
            const std::optional<double> whole = parseNumeric(formatWhole(*number));
            check(whole && *whole == *number);
        }
    }
    (void)leadingNumber(text);

    const Value entered = parseEntry(text, format);
    if (text.empty()) {
        check(entered.type == CellType::Empty);
    } else if (text.front() == '\'') {
        check(entered.type == CellType::Text && entered.text == text.substr(1));
    } else if (format == "@") {
        check(entered.type == CellType::Text && entered.text == text);
    }
    if (entered.type == CellType::Number) {
        check(std::isfinite(entered.number));
        check(!sameNumber(entered.number, -0.0));
    }
    (void)valueAsText(entered);
    return 0;
}
