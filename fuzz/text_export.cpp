// libFuzzer target: the route a text file under an .xls name takes when a step opens it.
// Any bytes either read as a workbook whose texts are all UTF-8, raise FileError with a
// UTF-8 message, or are not a text workbook at all, and then the reason shown to the user
// names what the file is in valid UTF-8. BOMs (UTF-8, UTF-16 either way), GB18030 bytes
// and the "is this text" guess are all on this route.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/text_form_check.h"
#include "sheet/biff/content_kind.h"
#include "sheet/io.h"
#include "sheet/textual/text_input.h"
#include "sheet/textual/text_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandorel::sheet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        if (auto book = textual::readTextWorkbook(bytes, "fuzz.xls")) {
            tandorel::fuzz::checkTextWorkbook(*book);
            return 0;
        }
    } catch (const FileError& e) {
        if (!textual::isUtf8(e.what())) std::abort();
        return 0;
    }
    const std::string reason = describeNonWorkbook(bytes);
    if (reason.empty() || !textual::isUtf8(reason)) std::abort();
    return 0;
}
