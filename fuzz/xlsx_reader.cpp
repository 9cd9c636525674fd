// libFuzzer target: any bytes given to the .xlsx reader either read or raise FileError.
// Anything else (a crash, a leak, another exception, a runaway allocation) is a bug.
//
// Most mutations of a zip die on its checksums before any XML is parsed. So an input
// that starts with "@@ " is taken as a list of parts instead ("@@ name\n" followed by
// the part's bytes, repeated) and zipped here first: mutations then reach the XML
// readers. Other inputs go to the reader as they are.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/walk_book.h"
#include "sheet/io.h"

namespace {

std::string zipParts(std::string_view list) {
    std::vector<std::pair<std::string, std::string_view>> parts;
    size_t pos = 0;
    while (pos + 3 <= list.size() && list.substr(pos, 3) == "@@ ") {
        size_t eol = list.find('\n', pos);
        if (eol == std::string_view::npos) break;
        size_t next = list.find("\n@@ ", eol);
        size_t end = next == std::string_view::npos ? list.size() : next;
        parts.emplace_back(std::string(list.substr(pos + 3, eol - pos - 3)),
                           list.substr(eol + 1, end - eol - 1));
        pos = next == std::string_view::npos ? list.size() : next + 1;
    }
    std::string out;
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* z = src ? zip_open_from_source(src, ZIP_TRUNCATE, &err) : nullptr;
    if (!z) {
        if (src) zip_source_free(src);
        zip_error_fini(&err);
        return out;
    }
    zip_source_keep(src);
    for (const auto& [name, data] : parts) {
        zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
        if (s && zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE) < 0) zip_source_free(s);
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
    } else if (zip_source_open(src) == 0) {
        char buf[65536];
        zip_int64_t n;
        while ((n = zip_source_read(src, buf, sizeof buf)) > 0)
            out.append(buf, static_cast<size_t>(n));
        zip_source_close(src);
    }
    zip_source_free(src);
    zip_error_fini(&err);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tandorel::sheet;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string zipped;
    if (input.starts_with("@@ ")) {
        zipped = zipParts(input);
        input = zipped;
    }
    try {
        auto book = readXlsxBytes(input, "fuzz.xlsx");
        // Walk what was read, so a model left inconsistent shows up here.
        (void)tandorel::fuzz::walkBook(*book);
    } catch (const FileError&) {
    }
    return 0;
}
