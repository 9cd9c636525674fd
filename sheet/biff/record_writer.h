#pragma once
// Writing a BIFF8 stream: records are built in place and their length patched at the end;
// a body longer than a record may hold goes on in CONTINUE records.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tandorel::sheet::biff {

constexpr size_t kMaxRecordData = 8224;

class RecordWriter {
public:
    std::string& buffer() { return m_out; }
    size_t size() const { return m_out.size(); }

    void begin(uint16_t code) {
        m_start = m_out.size();
        u16(code);
        u16(0);
    }
    // Patches the length; a body over kMaxRecordData is split into CONTINUE records.
    void end();
    // Size of the body written since begin().
    size_t bodySize() const { return m_out.size() - m_start - 4; }

    void record(uint16_t code, std::string_view body) {
        begin(code);
        m_out.append(body);
        end();
    }
    void empty(uint16_t code) { record(code, {}); }
    void record16(uint16_t code, uint16_t v) {
        begin(code);
        u16(v);
        end();
    }

    void u8(uint8_t v) { m_out.push_back(static_cast<char>(v)); }
    void u16(uint16_t v) {
        char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
        m_out.append(b, 2);
    }
    void u32(uint32_t v) {
        char b[4];
        std::memcpy(b, &v, 4);  // little-endian hosts only, as the format
        m_out.append(b, 4);
    }
    void f64(double v) {
        char b[8];
        std::memcpy(b, &v, 8);
        m_out.append(b, 8);
    }
    void bytes(std::string_view b) { m_out.append(b); }
    void zeros(size_t n) { m_out.append(n, '\0'); }
    void patch16(size_t at, uint16_t v) {
        m_out[at] = static_cast<char>(v & 0xFF);
        m_out[at + 1] = static_cast<char>(v >> 8);
    }
    void patch32(size_t at, uint32_t v) { std::memcpy(m_out.data() + at, &v, 4); }

    // BIFF8 strings from UTF-8: 8-bit count (ShortXLUnicodeString) or 16-bit count
    // (XLUnicodeString); Latin-1-only text is stored compressed.
    void string8(std::string_view utf8);
    void string16(std::string_view utf8);
    // Flags byte and characters only (for NAME, whose count sits elsewhere).
    void stringBody(const std::u16string& s);

private:
    std::string m_out;
    size_t m_start = 0;
};

// True when every character fits in one byte (BIFF8 "compressed" form).
bool fitsLatin1(std::u16string_view s);

}  // namespace tandorel::sheet::biff
