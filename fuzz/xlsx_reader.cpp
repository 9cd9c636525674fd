// libFuzzer target: any bytes given to the .xlsx reader either read or raise FileError.
// Anything else (a crash, a leak, another exception, a runaway allocation) is a bug.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sheet/io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandorel::sheet;
    try {
        auto book =
            readXlsxBytes(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xlsx");
        // Walk what was read, so a model left inconsistent shows up here.
        size_t cells = 0;
        for (int i = 0; i < book->sheetCount(); ++i) {
            const Worksheet& ws = book->sheet(i);
            cells += ws.cellCount();
            if (auto used = ws.usedRange()) cells += static_cast<size_t>(used->rows() > 0);
            for (const Range& m : ws.merges()) cells += static_cast<size_t>(m.cols() > 0);
        }
        (void)cells;
    } catch (const FileError&) {
    }
    return 0;
}
