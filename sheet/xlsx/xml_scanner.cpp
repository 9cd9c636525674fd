/*
 * Parses a common subset of UTF-8 XML straight from a ByteSource: an optional declaration,
 * elements, attributes, and text with the five predefined entities and character references.
 * Scanner keeps unread input in a buffer that grows as needed and retries an unfinished construct
 * from its start after each read. It hands each start tag, end tag and text run to XmlEvents,
 * which strips namespace prefixes and passes on only the Fallback branch of each AlternateContent
 * block. Comments, CDATA, processing instructions, DTDs, non-ASCII names, oversized constructs and
 * malformed input make scanXml return false, possibly after the handler has already received some
 * events.
 */
#include "sheet/xlsx/xml_scanner.h"

#include <array>
#include <cstring>
#include <string>

#include "sheet/biff/text_codec.h"

namespace tandorel::sheet::xlsx {

// While m_skip is nonzero, inside a Choice, every start only deepens the skip count. Each other
// element pushes a kind so that end() knows whether to forward. AlternateContent and its
// non-Choice children, treated as Fallback, are not forwarded, but the Fallback's own children
// are, because the top of the stack is then kTransparent rather than kBlock.
void XmlEvents::start(const char* name, const char** atts) {
    if (m_skip) {
        ++m_skip;
        return;
    }
    std::string_view local = localName(name);
    bool inBlock = !m_kinds.empty() && m_kinds.back() == kBlock;
    if (local == "AlternateContent") {
        m_kinds.push_back(kBlock);
        return;
    }
    if (inBlock && local == "Choice") {
        // Choice pushes no kind; its own end tag brings m_skip back to zero.
        m_skip = 1;
        return;
    }
    if (inBlock) {  // mc:Fallback
        m_kinds.push_back(kTransparent);
        return;
    }
    m_kinds.push_back(kPlain);
    m_handler.start(local, atts);
}

void XmlEvents::end(const char* name) {
    if (m_skip) {
        --m_skip;
        return;
    }
    // Kinds pop in the same order they were pushed, since the scanner only passes matched end
    // tags.
    uint8_t kind = m_kinds.back();
    m_kinds.pop_back();
    if (kind == kPlain) m_handler.end(localName(name));
}

namespace {

// The buffer starts at 256 KiB; more() doubles it when less than 64 KiB is free.
constexpr size_t kFirstBuffer = 256 * 1024;
constexpr size_t kMinRead = 64 * 1024;
// A single text or tag longer than this goes to expat, which has no limit of its own
// below the readers'.
constexpr size_t kMaxConstruct = 4u << 20;
// Duplicate attribute names are found by comparing each with those before it.
constexpr size_t kMaxAttributes = 64;

// Byte classes of text and attribute values.
enum : uint8_t {
    // '"', '\'', '>' and every other printable ASCII byte are ordinary; quotes never reach decode
    // because the value ends at its closing quote.
    kOrdinary,
    kSpace,  // tab, line feed: a space in attribute values
    kCr,     // carriage return: line ends are normalised
    kAmp,    // a reference
    kRsqb,   // "]]>" may not stand in text
    kLt,     // never in an attribute value
    kLead2,  // UTF-8 sequences
    kLead3,
    kLead4,
    kInvalid  // control characters, stray continuation bytes, overlong leads
};

constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = kInvalid;
    t['\t'] = t['\n'] = kSpace;
    t['\r'] = kCr;
    t['&'] = kAmp;
    t[']'] = kRsqb;
    t['<'] = kLt;
    // 0xC0 and 0xC1 could only encode code points below 0x80, so they are invalid as leads, like
    // stray continuation bytes.
    for (int c = 0x80; c < 0xC2; ++c) t[c] = kInvalid;
    for (int c = 0xC2; c < 0xE0; ++c) t[c] = kLead2;
    for (int c = 0xE0; c < 0xF0; ++c) t[c] = kLead3;
    for (int c = 0xF0; c < 0xF5; ++c) t[c] = kLead4;
    // 0xF5 and above would lead sequences beyond U+10FFFF.
    for (int c = 0xF5; c < 0x100; ++c) t[c] = kInvalid;
    return t;
}
constexpr std::array<uint8_t, 256> kClass = makeClasses();

// ASCII names only; a name with other characters goes to expat.
constexpr std::array<uint8_t, 256> makeNameChars() {
    std::array<uint8_t, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[c] = 2;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = 2;
    t['_'] = t[':'] = 2;
    for (int c = '0'; c <= '9'; ++c) t[c] = 1;
    t['.'] = t['-'] = 1;
    return t;
}
constexpr std::array<uint8_t, 256> kNameChar = makeNameChars();

bool isNameStart(char c) {
    return kNameChar[static_cast<unsigned char>(c)] == 2;
}
bool isNameChar(char c) {
    return kNameChar[static_cast<unsigned char>(c)] != 0;
}
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names are a few bytes: a loop beats a call to memcmp.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The XML 1.0 Char production: most controls, surrogates and U+FFFE/U+FFFF are excluded.
bool isXmlChar(uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

bool isTrail(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the UTF-8 sequence at p, or 0 when it is not a character XML allows
// (overlong forms, surrogates, U+FFFE and U+FFFF, beyond U+10FFFF, cut short).
size_t sequenceLength(const unsigned char* p, const unsigned char* e) {
    switch (kClass[*p]) {
        case kLead2:
            return e - p >= 2 && isTrail(p[1]) ? 2 : 0;
        case kLead3: {
            if (e - p < 3 || !isTrail(p[1]) || !isTrail(p[2])) return 0;
            if (p[0] == 0xE0 && p[1] < 0xA0) return 0;
            if (p[0] == 0xED && p[1] > 0x9F) return 0;
            if (p[0] == 0xEF && p[1] == 0xBF && p[2] > 0xBD) return 0;
            return 3;
        }
        case kLead4: {
            if (e - p < 4 || !isTrail(p[1]) || !isTrail(p[2]) || !isTrail(p[3])) return 0;
            if (p[0] == 0xF0 && p[1] < 0x90) return 0;
            if (p[0] == 0xF4 && p[1] > 0x8F) return 0;
            return 4;
        }
        default:
            return 0;
    }
}

// The character that the reference at amp ("&lt;", "&#20013;", "&#x4E2D;") stands for;
// `next` is set past its ";". False for anything else.
bool reference(const unsigned char* amp, const unsigned char* e, const unsigned char*& next,
               uint32_t& cp) {
    const unsigned char* p = amp + 1;
    // A reference is looked for within ten bytes after '&', enough for the longest accepted
    // "#x10FFFF;". A longer one has no ';' in reach and is rejected.
    const unsigned char* limit = e - p > 10 ? p + 10 : e;
    const unsigned char* semi = p;
    while (semi < limit && *semi != ';') ++semi;
    if (semi == limit) return false;
    std::string_view name(reinterpret_cast<const char*>(p), static_cast<size_t>(semi - p));
    next = semi + 1;
    if (name == "lt") {
        cp = '<';
    } else if (name == "gt") {
        cp = '>';
    } else if (name == "amp") {
        cp = '&';
    } else if (name == "quot") {
        cp = '"';
    } else if (name == "apos") {
        cp = '\'';
    } else if (name.size() >= 2 && name[0] == '#') {
        // Only a lowercase 'x' marks hex; "&#X4E2D;" has 'X' among its digits and is rejected.
        bool hex = name[1] == 'x';
        std::string_view digits = name.substr(hex ? 2 : 1);
        // The digit caps keep cp well within uint32_t (at most 0xFFFFFF or 9,999,999) before the
        // range check. "&#x4E2D;" gives 0x4E2D.
        if (digits.empty() || digits.size() > (hex ? 6 : 7)) return false;
        cp = 0;
        for (char c : digits) {
            int d = c >= '0' && c <= '9'          ? c - '0'
                    : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
            if (d < 0) return false;
            cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        }
        return isXmlChar(cp);
    } else {
        return false;
    }
    return true;
}

// Done: the construct is consumed. More: it runs past the buffered input. GiveUp: the input is
// outside what this scanner takes.
enum class Step { Done, More, GiveUp };

class Scanner {
public:
    Scanner(ByteSource& in, XmlHandler& handler) : m_in(in), m_events(handler) {}

    // Events fire only once a construct is complete, so a construct retried after More never
    // reaches the handler twice.
    bool run() {
        m_buf.resize(kFirstBuffer);
        for (;;) {
            Step s = declaration();
            if (s == Step::Done) break;
            if (s == Step::GiveUp || !more()) return false;
        }
        for (;;) {
            // Input ending between constructs is a success only if a root element was opened and
            // every element is closed again.
            if (m_pos == m_end && !more()) return m_sawRoot && m_depth == 0;
            const char* data = m_buf.data();
            const char* b = data + m_pos;
            const char* e = data + m_end;
            if (m_depth == 0) {
                // Before and after the root element only white space is ours.
                while (b < e && isSpace(*b)) ++b;
                m_pos = static_cast<size_t>(b - data);
                if (b == e) continue;
                // Text, or a second element, after the root gives up.
                if (*b != '<' || m_sawRoot) return false;
            }
            Step s;
            const char* next = nullptr;
            if (*b != '<') {
                s = textRun(b, e, next);
            } else if (e - b < 2) {
                s = Step::More;
            } else if (b[1] == '/') {
                s = endTag(b, e, next);
            } else if (isNameStart(b[1])) {
                s = startTag(b, e, next);
            } else {
                s = Step::GiveUp;  // comment, CDATA, processing instruction, DTD
            }
            if (s == Step::Done) {
                m_pos = static_cast<size_t>(next - data);
            } else if (s == Step::GiveUp || !more()) {
                return false;
            }
        }
    }

private:
    // More input after m_end, keeping the unfinished construct from m_pos. False at the
    // end of the input or when that construct grows past what we take.
    bool more() {
        if (m_eof) return false;
        size_t live = m_end - m_pos;
        // This is what caps a single tag or text run at kMaxConstruct bytes.
        if (live > kMaxConstruct) return false;
        if (m_pos > 0) {
            // Moves the unfinished construct to the front so the buffer does not grow with input
            // already consumed.
            std::memmove(m_buf.data(), m_buf.data() + m_pos, live);
            m_pos = 0;
            m_end = live;
        }
        // With a 256 KiB buffer holding 200 KiB of live input, only 56 KiB is free, so it grows to
        // 512 KiB before reading.
        if (m_buf.size() - m_end < kMinRead) m_buf.resize(m_buf.size() * 2);
        size_t n = m_in.read(m_buf.data() + m_end, m_buf.size() - m_end);
        if (n == 0) {
            m_eof = true;
            return false;
        }
        m_end += n;
        return true;
    }

    // An optional UTF-8 declaration, <?xml version="1.0" encoding="UTF-8" standalone="yes"?>,
    // at the very start. Any other form, a byte-order mark and any other processing
    // instruction are expat's.
    Step declaration() {
        const char* b = m_buf.data() + m_pos;
        const char* e = m_buf.data() + m_end;
        if (e - b < 6) return Step::More;
        // Any other first byte, white space or a byte-order mark included, gives up.
        if (b[0] != '<' || b[1] != '?') return b[0] == '<' ? Step::Done : Step::GiveUp;
        if (std::memcmp(b, "<?xml", 5) != 0 || !isSpace(b[5])) return Step::GiveUp;
        const char* end = nullptr;
        for (const char* q = b + 6; q + 1 < e; ++q) {
            if (q[0] == '?' && q[1] == '>') {
                end = q;
                break;
            }
        }
        // Without "?>" in the first 256 bytes, the declaration is treated as not ours.
        if (!end) return e - b > 256 ? Step::GiveUp : Step::More;
        std::string_view rest(b + 5, static_cast<size_t>(end - b - 5));
        // Each pseudo-attribute needs white space before it and a quoted value that accept()
        // approves. On success it is cut from rest; on failure rest is unchanged, so the leftover
        // check below rejects it.
        auto pseudo = [&](std::string_view name, auto accept) {
            size_t i = 0;
            while (i < rest.size() && isSpace(rest[i])) ++i;
            if (i == 0 || rest.substr(i, name.size()) != name) return false;
            i += name.size();
            while (i < rest.size() && isSpace(rest[i])) ++i;
            if (i == rest.size() || rest[i] != '=') return false;
            ++i;
            while (i < rest.size() && isSpace(rest[i])) ++i;
            if (i == rest.size() || (rest[i] != '"' && rest[i] != '\'')) return false;
            size_t close = rest.find(rest[i], i + 1);
            if (close == std::string_view::npos || !accept(rest.substr(i + 1, close - i - 1)))
                return false;
            rest.remove_prefix(close + 1);
            return true;
        };
        if (!pseudo("version", [](std::string_view v) { return v == "1.0"; })) return Step::GiveUp;
        // Encoding and standalone are optional but only in this order; encoding="ISO-8859-1" fails
        // here, stays in rest and gives up below.
        pseudo("encoding", [](std::string_view v) { return v == "UTF-8" || v == "utf-8"; });
        pseudo("standalone", [](std::string_view v) { return v == "yes" || v == "no"; });
        for (char c : rest)
            if (!isSpace(c)) return Step::GiveUp;
        m_pos = static_cast<size_t>(end + 2 - m_buf.data());
        return Step::Done;
    }

    // The whole run up to the next '<' is reported as one text event, which is why it must fit in
    // the buffer.
    Step textRun(const char* b, const char* e, const char*& next) {
        const void* lt = std::memchr(b, '<', static_cast<size_t>(e - b));
        if (!lt) return Step::More;
        next = static_cast<const char*>(lt);
        std::string_view text;
        if (!decode(b, next, false, text)) return Step::GiveUp;
        m_events.text(text);
        return Step::Done;
    }

    // Text or an attribute value between its delimiters, with references replaced and line
    // ends normalised as XML has them. `out` views the input itself when nothing changed.
    bool decode(const char* begin, const char* end, bool attribute, std::string_view& out) {
        auto p = reinterpret_cast<const unsigned char*>(begin);
        auto e = reinterpret_cast<const unsigned char*>(end);
        const unsigned char* run = p;
        bool copied = false;
        auto flush = [&](const unsigned char* upto) {
            if (!copied) m_text.clear();
            copied = true;
            m_text.append(reinterpret_cast<const char*>(run), static_cast<size_t>(upto - run));
        };
        while (p < e) {
            switch (kClass[*p]) {
                case kOrdinary:
                    ++p;
                    break;
                case kSpace:
                    // In attribute values, tabs and line feeds become spaces, while text keeps
                    // them.
                    if (attribute) {
                        flush(p);
                        m_text.push_back(' ');
                        run = ++p;
                    } else {
                        ++p;
                    }
                    break;
                case kCr:
                    flush(p);
                    m_text.push_back(attribute ? ' ' : '\n');
                    // CR LF and a lone CR both become one line feed in text, or one space in an
                    // attribute: "a\r\nb" becomes "a\nb".
                    p += p + 1 < e && p[1] == '\n' ? 2 : 1;
                    run = p;
                    break;
                case kAmp: {
                    uint32_t cp = 0;
                    const unsigned char* after = nullptr;
                    // Any other named entity, such as "&nbsp;", gives up.
                    if (!reference(p, e, after, cp)) return false;
                    flush(p);
                    biff::appendUtf8(m_text, cp);
                    run = p = after;
                    break;
                }
                case kRsqb:
                    // "]]>" may not appear in text; in attributes ']' is ordinary.
                    if (!attribute && e - p >= 3 && p[1] == ']' && p[2] == '>') return false;
                    ++p;
                    break;
                case kLt:
                    // Reached only in attribute values, because textRun stops at the first '<'.
                    return false;
                case kLead2:
                case kLead3:
                case kLead4: {
                    size_t n = sequenceLength(p, e);
                    if (n == 0) return false;
                    p += n;
                    break;
                }
                default:
                    return false;
            }
        }
        if (!copied) {
            out = std::string_view(begin, static_cast<size_t>(end - begin));
            return true;
        }
        flush(e);
        out = m_text;
        return true;
    }

    Step startTag(const char* b, const char* e, const char*& next) {
        const char* p = b + 1;
        while (p < e && isNameChar(*p)) ++p;
        if (p == e) return Step::More;
        std::string_view name(b + 1, static_cast<size_t>(p - b - 1));
        // m_scratch holds the element name, then each attribute name and value, each ending in
        // NUL. m_offsets records where each name and value starts.
        m_scratch.assign(name);
        m_scratch.push_back('\0');
        m_offsets.clear();
        bool empty = false;
        for (;;) {
            const char* gap = p;
            while (p < e && isSpace(*p)) ++p;
            if (p == e) return Step::More;
            if (*p == '>') {
                ++p;
                break;
            }
            if (*p == '/') {
                if (p + 1 == e) return Step::More;
                if (p[1] != '>') return Step::GiveUp;
                p += 2;
                empty = true;
                break;
            }
            // Each attribute needs white space before it: <a x="1"y="2"> gives up.
            if (p == gap || !isNameStart(*p)) return Step::GiveUp;
            const char* n0 = p;
            while (p < e && isNameChar(*p)) ++p;
            std::string_view attrName(n0, static_cast<size_t>(p - n0));
            while (p < e && isSpace(*p)) ++p;
            if (p == e) return Step::More;
            if (*p != '=') return Step::GiveUp;
            ++p;
            while (p < e && isSpace(*p)) ++p;
            if (p == e) return Step::More;
            char quote = *p;
            if (quote != '"' && quote != '\'') return Step::GiveUp;
            ++p;
            auto close =
                static_cast<const char*>(std::memchr(p, quote, static_cast<size_t>(e - p)));
            if (!close) return Step::More;
            if (m_offsets.size() / 2 >= kMaxAttributes) return Step::GiveUp;
            for (size_t i = 0; i < m_offsets.size(); i += 2) {
                // An earlier name runs from its offset to just before the NUL preceding its value.
                std::string_view earlier(m_scratch.data() + m_offsets[i],
                                         m_offsets[i + 1] - m_offsets[i] - 1);
                if (sameName(attrName, earlier)) return Step::GiveUp;
            }
            std::string_view value;
            // The value is checked and copied before the next attribute is decoded, because decode
            // reuses m_text.
            if (!decode(p, close, true, value)) return Step::GiveUp;
            m_offsets.push_back(m_scratch.size());
            m_scratch.append(attrName);
            m_scratch.push_back('\0');
            m_offsets.push_back(m_scratch.size());
            m_scratch.append(value);
            m_scratch.push_back('\0');
            p = close + 1;
        }
        next = p;
        m_atts.clear();
        // The pointer array is built only after m_scratch stops growing, since each append could
        // move its storage.
        for (size_t off : m_offsets) m_atts.push_back(m_scratch.data() + off);
        m_atts.push_back(nullptr);
        m_sawRoot = true;
        // An empty element fires start and end at once and leaves the depth unchanged, so a
        // self-closing root ends the document.
        if (empty) {
            m_events.start(m_scratch.data(), m_atts.data());
            m_events.end(m_scratch.data());
            return Step::Done;
        }
        // Open element names are kept so the matching end tag can be checked and its name handed
        // to end().
        m_open.push_back(m_names.size());
        m_names.append(name);
        m_names.push_back('\0');
        ++m_depth;
        m_events.start(m_scratch.data(), m_atts.data());
        return Step::Done;
    }

    Step endTag(const char* b, const char* e, const char*& next) {
        const char* p = b + 2;
        while (p < e && isNameChar(*p)) ++p;
        std::string_view name(b + 2, static_cast<size_t>(p - b - 2));
        while (p < e && isSpace(*p)) ++p;
        if (p == e) return Step::More;
        // A stray end tag at depth 0, or anything after the name other than white space and '>',
        // gives up.
        if (*p != '>' || m_depth == 0) return Step::GiveUp;
        const char* open = m_names.data() + m_open.back();
        // The name, prefix included, must match the innermost open element exactly.
        if (!sameName(name, std::string_view(open, m_names.size() - m_open.back() - 1)))
            return Step::GiveUp;
        next = p + 1;
        // The pointer into m_names is handed over before the resize, so it stays valid during the
        // call.
        m_events.end(open);
        m_names.resize(m_open.back());
        m_open.pop_back();
        --m_depth;
        return Step::Done;
    }

    ByteSource& m_in;
    XmlEvents m_events;
    std::vector<char> m_buf;
    size_t m_pos = 0, m_end = 0;  // unread input is m_buf[m_pos, m_end)
    bool m_eof = false;
    bool m_sawRoot = false;
    size_t m_depth = 0;
    std::string m_names;         // names of the open elements, each followed by a NUL
    std::vector<size_t> m_open;  // where each starts in m_names
    std::string m_scratch;       // one start tag: name and attributes, NUL-terminated
    std::vector<size_t> m_offsets;
    std::vector<const char*> m_atts;
    std::string m_text;  // decoded text that differs from its input
};

}  // namespace

bool scanXml(ByteSource& in, XmlHandler& handler) {
    return Scanner(in, handler).run();
}

}  // namespace tandorel::sheet::xlsx
