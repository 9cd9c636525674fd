// libFuzzer target: any text given as CSV or tab-separated text either reads or raises
// FileError. The bytes are taken as UTF-8, or as GB18030 where they are not.
#include "sheet/textual/delimited_reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/text_form_check.h"
#include "sheet/io.h"
#include "sheet/textual/text_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandorel::sheet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        auto utf8 = textual::toUtf8(bytes, textual::guessCharset(bytes));
        if (!utf8) return 0;
        if (auto book = textual::readDelimitedText(*utf8, "fuzz.csv"))
            tandorel::fuzz::checkTextWorkbook(*book);
    } catch (const FileError&) {
    }
    return 0;
}
