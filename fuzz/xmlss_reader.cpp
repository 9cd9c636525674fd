// libFuzzer target: any bytes given as an Excel 2003 XML spreadsheet either read or raise
// FileError.
#include "sheet/textual/xmlss_reader.h"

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
        std::string charset = textual::declaredXmlEncoding(bytes);
        auto utf8 =
            textual::toUtf8(bytes, charset.empty() ? textual::guessCharset(bytes) : charset);
        if (!utf8) return 0;
        tandorel::fuzz::checkTextWorkbook(*textual::readSpreadsheetXml(*utf8, "fuzz.xls"));
    } catch (const FileError&) {
    }
    return 0;
}
