// libFuzzer target: whatever a file that is no workbook begins with, the reason shown for
// it is a non-empty UTF-8 text, found without reading past the bytes given, and it is the
// same for any longer file with the same first 8 KiB (the caller may pass only the head).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sheet/biff/content_kind.h"
#include "sheet/textual/text_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandorel::sheet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string reason = describeNonWorkbook(bytes);
    if (reason.empty() || !textual::isUtf8(reason)) std::abort();
    if (size >= 8192) {
        std::string longer(bytes);
        longer.append(4096, '\xFF');
        if (describeNonWorkbook(longer) != reason) std::abort();
    }
    return 0;
}
