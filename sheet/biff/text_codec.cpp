/*
 * Converts between UTF-8 and the text encodings BIFF stores. Latin-1 bytes, UTF-16LE code units
 * and legacy code pages are read into UTF-8, and UTF-8 is turned into UTF-16 for writing. The
 * UTF-16 decoder keeps an unpaired high surrogate in a caller-held variable so that text split
 * across calls can still pair up; flushPendingSurrogate must be called when the text ends, and it
 * turns a leftover surrogate into U+FFFD. CodepageDecoder opens an ICU converter only on its first
 * non-ASCII input and falls back to Latin-1 when conversion fails. Bad input never throws and
 * becomes U+FFFD instead.
 */
#include "sheet/biff/text_codec.h"

#include <unicode/ucnv.h>

#include <vector>

namespace tandorel::sheet::biff {

// Encodes one code point as 1 to 4 UTF-8 bytes chosen by range; for example, U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Text decoding is most of the work of reading a string table: the converters below write
// into room made once per call rather than growing the string a byte at a time.

void appendLatin1AsUtf8(std::string& out, std::string_view bytes) {
    const size_t at = out.size();
    // Two bytes per input byte is the most Latin-1 can need, and the string is cut back to the
    // bytes actually written. Example: byte 0xE9 becomes C3 A9, while 0x41 stays one byte.
    out.resize(at + 2 * bytes.size());
    char* w = out.data() + at;
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            *w++ = ch;
        } else {
            *w++ = static_cast<char>(0xC0 | (b >> 6));
            *w++ = static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(w - out.data()));
}

// Called at the end of a run of text: a high surrogate with no low half after it is written as
// U+FFFD, and the pending value is cleared.
void flushPendingSurrogate(std::string& out, char16_t& pendingHigh) {
    if (pendingHigh) appendUtf8(out, 0xFFFD);
    pendingHigh = 0;
}

namespace {

// Uses the same encoding as appendUtf8 but writes through a pointer into room already made,
// returning the advanced pointer.
char* putUtf8(char* w, char32_t cp) {
    if (cp < 0x80) {
        *w++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *w++ = static_cast<char>(0xC0 | (cp >> 6));
        *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *w++ = static_cast<char>(0xE0 | (cp >> 12));
        *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *w++ = static_cast<char>(0xF0 | (cp >> 18));
        *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return w;
}

}  // namespace

void appendUtf16leAsUtf8(std::string& out, std::string_view bytes, char16_t& pendingHigh) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t at = out.size();
    // Three bytes per unit at most, and three more for a pending surrogate replaced.
    out.resize(at + 3 * (bytes.size() / 2) + 3);
    char* w = out.data() + at;
    // A trailing odd byte has no partner and is ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t u = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
        // The ASCII fast path applies only when no surrogate is waiting; otherwise the last branch
        // replaces the orphan first.
        if (u < 0x80 && !pendingHigh) {
            *w++ = static_cast<char>(u);
        } else if (u >= 0xD800 && u < 0xDC00) {
            // Two high surrogates in a row: the first one is unpaired.
            if (pendingHigh) w = putUtf8(w, 0xFFFD);
            pendingHigh = u;
        } else if (u >= 0xDC00 && u < 0xE000) {
            if (pendingHigh) {
                // Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which
                // takes four UTF-8 bytes.
                w = putUtf8(w, 0x10000 + ((pendingHigh - 0xD800) << 10) + (u - 0xDC00));
                pendingHigh = 0;
            } else {
                // A low surrogate with no high surrogate before it.
                w = putUtf8(w, 0xFFFD);
            }
        } else {
            if (pendingHigh) w = putUtf8(w, 0xFFFD);
            pendingHigh = 0;
            w = putUtf8(w, u);
        }
    }
    out.resize(static_cast<size_t>(w - out.data()));
}

std::u16string utf8ToUtf16(std::string_view s) {
    std::u16string out;
    appendUtf8AsUtf16(out, s);
    return out;
}

void appendUtf8AsUtf16(std::u16string& out, std::string_view s) {
    out.reserve(out.size() + s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size();
    for (size_t i = 0; i < n;) {
        unsigned char b = p[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // The lead byte sets the sequence length. A stray continuation byte (0x80-0xBF) gets 0 and
        // is invalid, and leads from 0xF5 up are refused below.
        int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        char32_t cp = 0;
        bool ok = len > 0 && b < 0xF5 && i + len <= n;
        if (ok) {
            // 0x7F >> len keeps the lead byte's payload bits: 5 for a 2-byte sequence, 4 for 3
            // bytes and 3 for 4 bytes.
            cp = b & (0x7F >> len);
            for (int k = 1; k < len; ++k) {
                if ((p[i + k] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (p[i + k] & 0x3F);
            }
            static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            // Overlong forms, values beyond U+10FFFF and encoded surrogates are refused. Example:
            // C0 80 decodes to 0, which is below kMin[2], so it fails.
            if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)))
                ok = false;
        }
        // Each bad sequence costs one U+FFFD and one byte. Resuming at the next byte means C0 80
        // yields two replacement characters.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Code points above U+FFFF become a high and low surrogate pair.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
}

// Keeps ICU types out of the header, and its destructor closes the converter. ~CodepageDecoder is
// defined in this file, where Impl is complete, as unique_ptr requires.
struct CodepageDecoder::Impl {
    UConverter* conv = nullptr;
    ~Impl() {
        if (conv) ucnv_close(conv);
    }
};

namespace {

// Maps a code page number to an ICU converter name. 367, 32768 and 32769 have fixed names; the
// listed Windows pages and 10000-10099 get a "windows-" prefix; 300-999 get "cp"; anything else
// gets windows-1252.
std::string icuName(int cp) {
    if (cp == 367) return "US-ASCII";
    if (cp == 32768) return "macintosh";
    if (cp == 32769) return "windows-1252";
    if (cp >= 10000 && cp < 10100) return "windows-" + std::to_string(cp);
    if (cp == 874 || cp == 932 || cp == 936 || cp == 949 || cp == 950 || (cp >= 1250 && cp <= 1258))
        return "windows-" + std::to_string(cp);
    if (cp >= 300 && cp < 1000) return "cp" + std::to_string(cp);
    return "windows-1252";
}

}  // namespace

CodepageDecoder::CodepageDecoder(int codepage) : m_impl(std::make_unique<Impl>()) {
    setCodepage(codepage);
}

CodepageDecoder::~CodepageDecoder() = default;

// Only records the new code page; the converter is opened again on the next non-ASCII input.
void CodepageDecoder::setCodepage(int codepage) {
    if (m_impl->conv) ucnv_close(m_impl->conv);
    m_impl->conv = nullptr;
    m_codepage = codepage;
}

// If ICU cannot open the mapped name, windows-1252 is used instead and m_codepage becomes 1252 to
// match what is actually decoding.
void CodepageDecoder::openConverter() {
    UErrorCode err = U_ZERO_ERROR;
    m_impl->conv = ucnv_open(icuName(m_codepage).c_str(), &err);
    if (U_FAILURE(err) || !m_impl->conv) {
        err = U_ZERO_ERROR;
        m_impl->conv = ucnv_open("windows-1252", &err);
        m_codepage = 1252;
    }
}

void CodepageDecoder::append(std::string& out, std::string_view bytes) {
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        out.append(bytes);
        return;
    }
    // Opened only for the first text beyond ASCII: BIFF8 keeps its text in UTF-16, and
    // reading it then needs no converter (nor ICU).
    if (!m_impl->conv) openConverter();
    // Reached only when even the windows-1252 converter failed to open.
    if (!m_impl->conv) {
        appendLatin1AsUtf8(out, bytes);
        return;
    }
    // Allows two UTF-16 units per input byte plus slack. A result that still does not fit makes
    // ICU report an error, and the Latin-1 fallback below is taken.
    std::vector<UChar> buf(bytes.size() * 2 + 4);
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(m_impl->conv, buf.data(), static_cast<int32_t>(buf.size()),
                              bytes.data(), static_cast<int32_t>(bytes.size()), &err);
    if (U_FAILURE(err)) {
        appendLatin1AsUtf8(out, bytes);
        return;
    }
    // A fresh pending value is used because each call converts a complete piece of text, so a
    // surrogate left unpaired at its end is replaced at once.
    char16_t pending = 0;
    appendUtf16leAsUtf8(
        out,
        std::string_view(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n) * 2),
        pending);
    flushPendingSurrogate(out, pending);
}

}  // namespace tandorel::sheet::biff
