// libFuzzer target: the .xls reader must refuse any input with FileError, never crash,
// hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/walk_book.h"
#include "sheet/io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        auto book = tandorel::sheet::readXlsBytes(bytes, "fuzz.xls");
        (void)tandorel::fuzz::walkBook(*book);
    } catch (const tandorel::sheet::FileError&) {
    }
    return 0;
}
