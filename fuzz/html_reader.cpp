// libFuzzer target: any bytes given as a web page either read or raise FileError, with the
// charset chosen as openWorkbook chooses it for a page.
#include "sheet/textual/html_reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/text_form_check.h"
#include "sheet/io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandorel::sheet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        std::string charset = textual::declaredHtmlCharset(bytes);
        auto utf8 =
            textual::toUtf8(bytes, charset.empty() ? textual::guessCharset(bytes) : charset);
        if (!utf8) utf8 = textual::toUtf8(bytes, textual::guessCharset(bytes));
        if (!utf8) return 0;
        if (auto book = textual::readHtmlTables(*utf8, "fuzz.xls"))
            tandorel::fuzz::checkTextWorkbook(*book);
    } catch (const FileError&) {
    }
    return 0;
}
