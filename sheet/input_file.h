#pragma once
// A workbook file read whole into memory, once. Readers that are done with part of it say
// so through release(): the pages behind that part go back to the system while the rest of
// the workbook is still being built, so a big export never costs its file size on top of
// the workbook it becomes.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tandorel::sheet {

class InputFile {
public:
    // Throws FileError (missing, unreadable, bigger than maxBytes).
    InputFile(const std::filesystem::path& file, size_t maxBytes);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::string_view bytes() const { return {m_data, m_size}; }
    // The bytes in `part` will not be read again. Views into other parts stay valid; part
    // may lie outside this file (a stream gathered elsewhere), which is then ignored.
    void release(std::string_view part) noexcept;

private:
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_mapped = 0;  // bytes of the anonymous mapping, 0 when m_fallback holds them
    std::string m_fallback;
};

}  // namespace tandorel::sheet
