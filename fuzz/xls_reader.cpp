// libFuzzer target: the .xls reader must refuse any input with FileError, never crash,
// hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sheet/io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        auto book = tandorel::sheet::readXlsBytes(bytes, "fuzz.xls");
        // Touch what a step would: every sheet's extent and cells.
        for (int i = 0; i < book->sheetCount(); ++i) (void)book->sheet(i).usedRange();
    } catch (const tandorel::sheet::FileError&) {
    }
    return 0;
}
