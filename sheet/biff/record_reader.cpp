/*
 * Walks a BIFF stream record by record and reads typed values out of one logical record.
 * RecordReader::next slices a header and body from the stream and, unless joining is turned off,
 * gathers the CONTINUE records that follow into a list of fragment views. cursor() hands that list
 * to a RecordCursor, which reads little-endian integers, raw bytes and BIFF8 strings across
 * fragment boundaries. The cursor uses a fast path inside one fragment and falls back to gathering
 * bytes when a value straddles a boundary. Both hold views into the stream and the reader's
 * fragment list, so a cursor is only usable until the reader's next call to next(). dumpRecords
 * runs the reader unjoined to produce a hex listing.
 */
#include "sheet/biff/record_reader.h"

#include <cstdio>

#include "sheet/biff/records.h"
#include "sheet/biff/text_codec.h"

namespace tandorel::sheet::biff {

namespace {

// Shared user-facing message for every cursor read that runs past the last fragment;
// RecordReader::next throws its own message for a record that overruns the stream.
const char* const kTruncated = "记录数据不完整（文件已损坏）";

// Little-endian 16-bit read at `at`; callers first check that both bytes exist, as next() does
// with its m_pos + 4 test.
uint16_t rd16(std::string_view s, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) |
                                 (static_cast<uint8_t>(s[at + 1]) << 8));
}

}  // namespace

// Starts on the first fragment and adds the sizes of all later fragments into m_after, so
// remaining() is the rest of the current fragment plus m_after without walking the list. With an
// empty list the view is empty, so any read of at least one byte throws.
RecordCursor::RecordCursor(const std::vector<std::string_view>& fragments)
    : m_frags(&fragments), m_cur(fragments.empty() ? std::string_view{} : fragments[0]) {
    for (size_t i = 1; i < fragments.size(); ++i) m_after += fragments[i].size();
}

// Moves to the next non-empty fragment, subtracting each fragment passed from m_after. Zero-length
// CONTINUE bodies are skipped, so a true result always leaves a byte to read; false means the
// cursor is at the end.
bool RecordCursor::nextFragment() {
    while (m_frag + 1 < m_frags->size()) {
        ++m_frag;
        m_cur = (*m_frags)[m_frag];
        m_after -= m_cur.size();
        m_pos = 0;
        if (!m_cur.empty()) return true;
    }
    return false;
}

// Assembles an n-byte little-endian integer one byte at a time, moving into the next fragment when
// the current one is used up. Unlike chars(), no flags byte is read at the boundary. Example: a
// u16 with one byte left takes its low byte here and its high byte from the next fragment's first
// byte.
uint64_t RecordCursor::slowInt(size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        while (m_pos >= m_cur.size())
            if (!nextFragment()) throw BiffError(kTruncated);
        v |= static_cast<uint64_t>(static_cast<uint8_t>(m_cur[m_pos++])) << (8 * i);
    }
    return v;
}

// Advances n bytes across as many fragments as needed and throws once the data runs out; an n of 0
// does nothing.
void RecordCursor::skip(size_t n) {
    while (n > 0) {
        if (m_pos >= m_cur.size() && !nextFragment()) throw BiffError(kTruncated);
        size_t take = std::min(n, m_cur.size() - m_pos);
        m_pos += take;
        n -= take;
    }
}

std::string_view RecordCursor::bytes(size_t n, std::string& scratch) {
    // The whole range lies in the current fragment, so the view points into the stream and scratch
    // is left untouched.
    if (m_pos + n <= m_cur.size()) {
        std::string_view v = m_cur.substr(m_pos, n);
        m_pos += n;
        return v;
    }
    // This check is made up front so the gathering loop can ignore nextFragment's result: with
    // enough bytes remaining, a next fragment always exists.
    if (n > remaining()) throw BiffError(kTruncated);
    scratch.clear();
    while (scratch.size() < n) {
        if (m_pos >= m_cur.size()) nextFragment();
        size_t take = std::min(n - scratch.size(), m_cur.size() - m_pos);
        scratch.append(m_cur.substr(m_pos, take));
        m_pos += take;
    }
    // The view aliases scratch, so it is valid only until scratch is next changed.
    return scratch;
}

void RecordCursor::chars(size_t cch, bool wide, std::string& out) {
    char16_t pending = 0;
    while (cch > 0) {
        // At a fragment boundary inside the text, the next fragment opens with a flags byte whose
        // bit 0 sets the width for the rest of the characters.
        if (m_pos >= m_cur.size()) {
            if (!nextFragment()) throw BiffError(kTruncated);
            wide = (static_cast<uint8_t>(m_cur[m_pos++]) & 0x01) != 0;
            continue;
        }
        size_t avail = m_cur.size() - m_pos;
        if (wide) {
            size_t take = std::min(cch, avail / 2);
            if (take == 0) {  // a lone byte before the boundary: the writer split a character
                // Dropping that byte keeps the next fragment's flags byte in place; the split
                // character itself is lost.
                m_pos = m_cur.size();
                continue;
            }
            // `pending` carries a high surrogate whose low half may arrive in a later wide run, so
            // a pair split across fragments still joins.
            appendUtf16leAsUtf8(out, m_cur.substr(m_pos, take * 2), pending);
            m_pos += take * 2;
            cch -= take;
        } else {
            size_t take = std::min(cch, avail);
            // A high surrogate left waiting before 8-bit text has no partner and becomes U+FFFD.
            flushPendingSurrogate(out, pending);
            appendLatin1AsUtf8(out, m_cur.substr(m_pos, take));
            m_pos += take;
            cch -= take;
        }
    }
    flushPendingSurrogate(out, pending);
}

// The counts for rich-text runs (flag 0x08) and extended data (flag 0x04) come before the
// characters and their data after them, so the counts are read first and the data skipped last.
// Example: cch 3 with flags 0x09 reads a run count of 2, then six bytes of UTF-16, then skips 8
// bytes.
void RecordCursor::unicodeStringBody(size_t cch, std::string& out) {
    uint8_t flags = u8();
    size_t runs = (flags & 0x08) ? u16() : 0;
    size_t ext = (flags & 0x04) ? u32() : 0;
    chars(cch, flags & 0x01, out);
    skip(runs * 4);
    skip(ext);
}

std::string RecordCursor::unicodeString16() {
    std::string out;
    size_t cch = u16();
    unicodeStringBody(cch, out);
    return out;
}

std::string RecordCursor::unicodeString8() {
    std::string out;
    size_t cch = u8();
    unicodeStringBody(cch, out);
    return out;
}

bool RecordReader::next() {
    // Returns false when fewer than 4 bytes remain, so a short tail after the last record ends the
    // loop instead of throwing.
    if (m_pos + 4 > m_stream.size()) return false;
    m_offset = m_pos;
    m_code = rd16(m_stream, m_pos);
    size_t len = rd16(m_stream, m_pos + 2);
    if (m_pos + 4 + len > m_stream.size()) throw BiffError("记录超出数据流末尾（文件被截断）");
    // Reusing the vector keeps its capacity. A cursor built from the previous record points at
    // this same vector and must not be used after this call.
    m_frags.resize(1);
    m_frags[0] = m_stream.substr(m_pos + 4, len);
    m_pos += 4 + len;
    // A CONTINUE met here stands alone: either joining is off, or no record came before it to
    // absorb it.
    if (!m_join || m_code == rec::Continue) return true;
    // Example: a record of 8224 bytes followed by a CONTINUE of 100 yields two fragments and moves
    // m_pos by 8228 + 104 = 8332 bytes.
    while (m_pos + 4 <= m_stream.size() && rd16(m_stream, m_pos) == rec::Continue) {
        size_t clen = rd16(m_stream, m_pos + 2);
        if (m_pos + 4 + clen > m_stream.size()) throw BiffError("记录超出数据流末尾（文件被截断）");
        m_frags.push_back(m_stream.substr(m_pos + 4, clen));
        m_pos += 4 + clen;
    }
    return true;
}

std::string dumpRecords(std::string_view stream, size_t maxBytesShown) {
    std::string out;
    RecordReader r(stream);
    // With joining off, each CONTINUE gets its own line at its true offset.
    r.setJoinContinue(false);
    char line[64];
    try {
        while (r.next()) {
            std::string_view name = rec::recordName(r.code());
            if (name.empty()) name = "?";
            // Prints the offset in 8 hex digits and the code in 4, then the name left-aligned in
            // 18 columns, then the body length without any CONTINUE records.
            int n =
                std::snprintf(line, sizeof line, "%08zx %04X %-18.*s %5zu", r.offset(), r.code(),
                              static_cast<int>(name.size()), name.data(), r.data().size());
            out.append(line, static_cast<size_t>(n));
            for (size_t i = 0; i < r.data().size() && i < maxBytesShown; ++i) {
                n = std::snprintf(line, sizeof line, " %02X",
                                  static_cast<unsigned>(static_cast<uint8_t>(r.data()[i])));
                out.append(line, static_cast<size_t>(n));
            }
            // " ..." marks bytes cut off by maxBytesShown.
            if (r.data().size() > maxBytesShown) out.append(" ...");
            out.push_back('\n');
        }
    } catch (const BiffError& e) {
        // Lines written before the damaged record are kept; the error becomes the last line rather
        // than escaping to the caller.
        out.append("!! ").append(e.what()).push_back('\n');
    }
    return out;
}

}  // namespace tandorel::sheet::biff
