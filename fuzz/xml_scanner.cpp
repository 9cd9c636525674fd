// libFuzzer target: our XML scanner reads a document only as expat reads it. Whenever the
// scanner says it read the whole document, expat must accept it too and deliver the same
// events; where the scanner gives up, nothing is claimed (expat reads it instead).
//
// The first byte sets the size of the pieces the document arrives in, so constructs are
// cut at every place a real part's inflated chunks can cut them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/xml_recorder.h"
#include "sheet/io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandorel;
    if (size == 0) return 0;
    std::string_view doc(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::ChunkedSource source(doc, 1 + data[0] % 64);
    fuzz::XmlRecorder ours;
    if (!sheet::xlsx::scanXml(source, ours)) return 0;
    fuzz::XmlRecorder expat;
    try {
        sheet::xlsx::parseXml(doc, "fuzz.xml", expat, "fuzz.xlsx");
    } catch (const sheet::FileError&) {
        std::abort();  // we read a document that expat refuses
    }
    if (ours.events != expat.events) std::abort();
    return 0;
}
