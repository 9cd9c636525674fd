#pragma once
// Reading a BIFF stream record by record. A record and the CONTINUE records after it form
// one logical record; the fragment boundaries are kept because BIFF8 strings that cross
// them restart with a fresh flags byte.

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tandorel::sheet::biff {

// Damaged record data; the message is the user-facing reason (Chinese).
class BiffError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RecordCursor {
public:
    explicit RecordCursor(const std::vector<std::string_view>& fragments);

    size_t remaining() const { return m_cur.size() - m_pos + m_after; }
    bool atEnd() const { return remaining() == 0; }

    uint8_t u8() {
        if (m_pos + 1 > m_cur.size()) return static_cast<uint8_t>(slowInt(1));
        return static_cast<uint8_t>(m_cur[m_pos++]);
    }
    uint16_t u16() {
        if (m_pos + 2 > m_cur.size()) return static_cast<uint16_t>(slowInt(2));
        uint16_t v = static_cast<uint16_t>(static_cast<uint8_t>(m_cur[m_pos]) |
                                           (static_cast<uint8_t>(m_cur[m_pos + 1]) << 8));
        m_pos += 2;
        return v;
    }
    uint32_t u32() {
        if (m_pos + 4 > m_cur.size()) return static_cast<uint32_t>(slowInt(4));
        uint32_t v;
        std::memcpy(&v, m_cur.data() + m_pos, 4);  // the formats only exist little-endian
        m_pos += 4;
        return v;
    }
    double f64() {
        uint64_t bits = u32();
        bits |= static_cast<uint64_t>(u32()) << 32;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    void skip(size_t n);
    // Raw bytes, possibly spanning fragments (gathered into `scratch` then).
    std::string_view bytes(size_t n, std::string& scratch);

    // BIFF8 text of `cch` characters, 8-bit ("compressed") or UTF-16 as `wide` says, appended
    // as UTF-8. A new fragment met inside the characters begins with a flags byte that may
    // switch the width.
    void chars(size_t cch, bool wide, std::string& out);
    // BIFF8 XLUnicodeString (16-bit count) / ShortXLUnicodeString (8-bit count), with any
    // rich-text runs and phonetic data skipped.
    std::string unicodeString16();
    std::string unicodeString8();
    void unicodeStringBody(size_t cch, std::string& out);  // from the flags byte on

private:
    uint64_t slowInt(size_t n);
    bool nextFragment();  // false when none is left

    const std::vector<std::string_view>* m_frags;
    size_t m_frag = 0;
    std::string_view m_cur;
    size_t m_pos = 0;
    // Bytes in the fragments after the current one, kept so that the questions asked
    // after every string stay constant-time when a table is split into many fragments.
    size_t m_after = 0;
};

class RecordReader {
public:
    explicit RecordReader(std::string_view stream, size_t pos = 0) : m_stream(stream), m_pos(pos) {}

    // Advances to the next logical record; false at the end of the stream. A record whose
    // length runs past the end of the stream throws BiffError.
    bool next();
    uint16_t code() const { return m_code; }
    size_t offset() const { return m_offset; }            // of the record header
    std::string_view data() const { return m_frags[0]; }  // without its CONTINUE records
    bool continued() const { return m_frags.size() > 1; }
    const std::vector<std::string_view>& fragments() const { return m_frags; }
    RecordCursor cursor() const { return RecordCursor(m_frags); }

    void seek(size_t pos) { m_pos = pos; }
    size_t position() const { return m_pos; }
    // Whether CONTINUE records are folded into the record before them (on by default).
    void setJoinContinue(bool join) { m_join = join; }

private:
    std::string_view m_stream;
    size_t m_pos;
    size_t m_offset = 0;
    uint16_t m_code = 0;
    bool m_join = true;
    std::vector<std::string_view> m_frags{std::string_view{}};
};

// One line per record: offset, code, name, length and the first bytes in hex.
std::string dumpRecords(std::string_view stream, size_t maxBytesShown = 16);

}  // namespace tandorel::sheet::biff
