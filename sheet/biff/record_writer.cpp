/*
 * Completes RecordWriter: end() sizes a record and splits it once its body is written, and the
 * string writers encode UTF-8 input as BIFF8 strings via UTF-16.
 */
#include "sheet/biff/record_writer.h"

#include "sheet/biff/records.h"
#include "sheet/biff/text_codec.h"

namespace tandorel::sheet::biff {

bool fitsLatin1(std::u16string_view s) {
    for (char16_t c : s)
        if (c > 0xFF) return false;
    return true;
}

// A body over kMaxRecordData keeps that many bytes in the first record and moves the rest into
// CONTINUE records of at most the same size. Example: a 20000-byte body becomes 8224 bytes, then
// CONTINUE records of 8224 and 3552.
void RecordWriter::end() {
    size_t body = bodySize();
    if (body <= kMaxRecordData) {
        patch16(m_start + 2, static_cast<uint16_t>(body));
        return;
    }
    std::string tail = m_out.substr(m_start + 4 + kMaxRecordData);
    m_out.resize(m_start + 4 + kMaxRecordData);
    patch16(m_start + 2, static_cast<uint16_t>(kMaxRecordData));
    for (size_t at = 0; at < tail.size(); at += kMaxRecordData) {
        size_t n = std::min(kMaxRecordData, tail.size() - at);
        u16(rec::Continue);
        u16(static_cast<uint16_t>(n));
        m_out.append(tail, at, n);
    }
}

// Flags byte 0 stores one byte per character and 1 stores UTF-16 little-endian; an empty string
// takes the compressed form.
void RecordWriter::stringBody(const std::u16string& s) {
    if (fitsLatin1(s)) {
        u8(0);
        for (char16_t c : s) u8(static_cast<uint8_t>(c));
    } else {
        u8(1);
        for (char16_t c : s) u16(c);
    }
}

void RecordWriter::string8(std::string_view utf8) {
    std::u16string s = utf8ToUtf16(utf8);
    // Cut to what the 8-bit count can hold, counted in UTF-16 units rather than characters.
    if (s.size() > 255) s.resize(255);
    u8(static_cast<uint8_t>(s.size()));
    stringBody(s);
}

void RecordWriter::string16(std::string_view utf8) {
    std::u16string s = utf8ToUtf16(utf8);
    if (s.size() > 0xFFFF) s.resize(0xFFFF);
    u16(static_cast<uint16_t>(s.size()));
    stringBody(s);
}

}  // namespace tandorel::sheet::biff
