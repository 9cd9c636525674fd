// libFuzzer target: any format code, as a file may carry it, renders any value without
// crashing, hanging or undefined behaviour. Codes reach the parser and renderer from
// FORMAT records and numFmt elements unchecked, so the whole input is one code.
#include "sheet/numfmt/number_format.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "sheet/display.h"

namespace {

using tandorel::sheet::Value;

// Values a cell can hold after a read: ordinary, boundary dates, huge, tiny, signed zero,
// and the non-finite ones a number in a file can spell.
constexpr double kNumbers[] = {0,
                               -0.0,
                               1,
                               -1,
                               0.5,
                               -0.25,
                               1234.5678,
                               -1234.5678,
                               45415.75,
                               59,
                               60,
                               61,
                               2958465.9999999,
                               2958466,
                               1e15,
                               -123456789012345678.0,
                               1e300,
                               -1e-300,
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::lowest(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};

constexpr double kWidths[] = {0, 1, 4.5, tandorel::sheet::kStandardColumnWidth, 255};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandorel::sheet;
    std::string_view code(reinterpret_cast<const char*>(data), size);
    size_t seen = 0;
    seen += isDateFormat(code) + isTextFormat(code) + isGeneralFormat(code);
    seen += builtinFormatId(code).value_or(0);
    for (bool date1904 : {false, true}) {
        for (double v : kNumbers) {
            seen += formatValue(Value::num(v), code, date1904).size();
            for (double w : kWidths) seen += displayText(Value::num(v), code, w, date1904).size();
        }
        seen += formatValue(Value::str("盘点 text"), code, date1904).size();
        seen += formatValue(Value::boolean_(true), code, date1904).size();
        seen += formatValue(Value::err(ErrorCode::NA), code, date1904).size();
    }
    for (int chars : {1, 5, 11}) {
        NumberFormatOptions options;
        options.generalMaxChars = chars;
        options.negativeTimes = chars != 5;
        if (auto text = formatNumber(-45415.5, code, options)) seen += text->size();
    }
    (void)seen;
    return 0;
}
