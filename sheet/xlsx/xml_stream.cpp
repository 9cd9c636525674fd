/*
 * Wraps expat so package parts reach an XmlHandler through the XmlEvents filter, and picks between
 * the fast scanner and expat for large parts. Parser owns one expat parser. Its static callbacks
 * forward elements and text to XmlEvents, park any exception and stop the parse. feed() then turns
 * a failed parse into a FileError: the parked exception first, then a DTD refusal, then expat's
 * own error. parseLargePart tries scanXml first and, only when that gives up, calls restart and
 * parses a freshly opened copy of the part with expat. The remaining helpers parse numbers and
 * undo Excel's _xHHHH_ escapes.
 */
#include "sheet/xlsx/xml_stream.h"

#include <expat.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "sheet/biff/text_codec.h"
#include "sheet/io.h"
#include "sheet/xlsx/xml_scanner.h"
#include "sheet/xlsx/zip_reader.h"

namespace tandorel::sheet::xlsx {

namespace {

// Bytes handed to expat per call: 64 KiB, well inside expat's int length.
constexpr int kChunk = 1 << 16;

class Parser {
public:
    Parser(XmlHandler& h, std::string part, const std::filesystem::path& file)
        : m_events(h), m_part(std::move(part)), m_file(file) {
        m_parser = XML_ParserCreate("UTF-8");
        if (!m_parser) throw FileError(m_file, "内存不足，无法解析 " + m_part);
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &Parser::onStart, &Parser::onEnd);
        XML_SetCharacterDataHandler(m_parser, &Parser::onText);
        // A DOCTYPE or any entity declaration sets m_dtd and stops the parse, so raise() reports a
        // refusal instead of expat's generic abort. Parameter entities are never parsed at all.
        XML_SetStartDoctypeDeclHandler(m_parser, &Parser::onDoctype);
        XML_SetEntityDeclHandler(m_parser, &Parser::onEntityDecl);
        XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~Parser() { XML_ParserFree(m_parser); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    void feed(const char* data, int len, bool last) {
        if (XML_Parse(m_parser, data, len, last) != XML_STATUS_OK) raise();
    }

    // Reads straight into expat's own buffer, avoiding a copy. A read of 0 bytes makes the final
    // call, which lets expat report a document that is cut off or never closed.
    void feed(ZipEntryStream& in) {
        for (;;) {
            void* buf = XML_GetBuffer(m_parser, kChunk);
            if (!buf) raise();
            size_t n = in.read(static_cast<char*>(buf), kChunk);
            if (XML_ParseBuffer(m_parser, static_cast<int>(n), n == 0) != XML_STATUS_OK) raise();
            if (n == 0) return;
        }
    }

private:
    // Order matters. A parked handler exception is what stopped the parse, so it wins. A DTD stop
    // comes next, since expat reports that only as an abort. Only otherwise does expat's error
    // code and current line describe the document.
    [[noreturn]] void raise() {
        if (m_pending) std::rethrow_exception(m_pending);
        if (m_dtd)
            throw FileError(m_file,
                            "部件 " + m_part + " 含有 DTD 或实体声明（可能是 XML 炸弹），拒绝读取");
        XML_Error code = XML_GetErrorCode(m_parser);
        if (code == XML_ERROR_NO_MEMORY) throw FileError(m_file, "内存不足，无法解析 " + m_part);
        throw FileError(m_file, "部件 " + m_part + " 的 XML 格式错误（第 " +
                                    std::to_string(XML_GetCurrentLineNumber(m_parser)) + " 行：" +
                                    XML_ErrorString(code) + "）");
    }

    // Keeps only the first exception, so callbacks that still fire before expat halts cannot
    // replace it.
    void stopWith(std::exception_ptr e) {
        if (!m_pending) m_pending = std::move(e);
        XML_StopParser(m_parser, XML_FALSE);
    }

    // Exceptions must not cross expat's C frames: they are parked and rethrown once
    // XML_Parse has returned.
    static void XMLCALL onStart(void* ud, const XML_Char* name, const XML_Char** atts) {
        auto* self = static_cast<Parser*>(ud);
        try {
            self->m_events.start(name, atts);
        } catch (...) {
            self->stopWith(std::current_exception());
        }
    }
    static void XMLCALL onEnd(void* ud, const XML_Char* name) {
        auto* self = static_cast<Parser*>(ud);
        try {
            self->m_events.end(name);
        } catch (...) {
            self->stopWith(std::current_exception());
        }
    }
    static void XMLCALL onText(void* ud, const XML_Char* s, int len) {
        auto* self = static_cast<Parser*>(ud);
        try {
            self->m_events.text(std::string_view(s, static_cast<size_t>(len)));
        } catch (...) {
            self->stopWith(std::current_exception());
        }
    }
    static void XMLCALL onDoctype(void* ud, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int) {
        auto* self = static_cast<Parser*>(ud);
        self->m_dtd = true;
        XML_StopParser(self->m_parser, XML_FALSE);
    }
    static void XMLCALL onEntityDecl(void* ud, const XML_Char*, int, const XML_Char*, int,
                                     const XML_Char*, const XML_Char*, const XML_Char*,
                                     const XML_Char*) {
        auto* self = static_cast<Parser*>(ud);
        self->m_dtd = true;
        XML_StopParser(self->m_parser, XML_FALSE);
    }

    XML_Parser m_parser;
    XmlEvents m_events;
    std::string m_part;
    // A reference, so the caller's path must outlive the Parser; each Parser here lives only
    // inside the call that received the path.
    const std::filesystem::path& m_file;
    std::exception_ptr m_pending;
    bool m_dtd = false;
};

// The UTF-16 unit of "_xHHHH_" at s[i], if there is one.
int escapedUnit(std::string_view s, size_t i) {
    // Needs seven bytes: '_', 'x', four hex digits in either case, then '_'. Anything else gives
    // -1, which callers can tell apart from unit 0. Example: "_x000D_" gives 13.
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return -1;
    int v = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
        char c = s[k];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

}  // namespace

// Walks name/value pairs until the nullptr name and matches by local name, so "x:id" and "id" both
// answer "id". The first match wins, and a null atts gives nullptr.
const char* attr(const char** atts, std::string_view name) {
    for (; atts && *atts; atts += 2)
        if (localName(atts[0]) == name) return atts[1];
    return nullptr;
}

void parseXml(ZipEntryStream& in, XmlHandler& handler, const std::filesystem::path& file) {
    Parser p(handler, in.partName(), file);
    p.feed(in);
}

namespace {

class EntrySource : public ByteSource {
public:
    explicit EntrySource(ZipEntryStream& in) : m_in(in) {}
    size_t read(char* buffer, size_t size) override { return m_in.read(buffer, size); }

private:
    ZipEntryStream& m_in;
};

std::unique_ptr<ZipEntryStream> openPart(ZipReader& zip, const std::string& part) {
    auto in = zip.open(part);
    if (!in) throw FileError(zip.file(), "工作簿缺少部件 " + part);
    return in;
}

}  // namespace

// The scanner's stream is closed at the end of this block, before restart. A second stream is
// opened because the first is partly consumed. restart must run first because the scanner may
// already have delivered events.
void parseLargePart(ZipReader& zip, const std::string& part, XmlHandler& handler,
                    const std::function<void()>& restart) {
    {
        auto in = openPart(zip, part);
        EntrySource source(*in);
        if (scanXml(source, handler)) return;
    }
    restart();
    auto in = openPart(zip, part);
    parseXml(*in, handler, zip.file());
}

void parseXml(std::string_view doc, const std::string& partName, XmlHandler& handler,
              const std::filesystem::path& file) {
    Parser p(handler, partName, file);
    // expat takes an int length; parts handed over whole are small, but split anyway.
    size_t pos = 0;
    // A do-while, so an empty document still gets one final feed of length 0 and expat can report
    // it as lacking an element.
    do {
        size_t n = std::min<size_t>(doc.size() - pos, kChunk);
        p.feed(doc.data() + pos, static_cast<int>(n), pos + n == doc.size());
        pos += n;
    } while (pos < doc.size());
}

// Example: " +1.5e3\n" is trimmed to "+1.5e3", loses its '+', and parses as 1500. "++1", "1.5x",
// "", "inf" and the out-of-range "1e999" all give nullopt.
std::optional<double> parseXmlNumber(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

void unescapeOoxmlInPlace(std::string& s) {
    size_t i = s.find("_x");
    if (i == std::string::npos) return;
    // The text only shrinks ("_xHHHH_" is seven bytes, its character at most four), so
    // it is rewritten in place behind the reading position.
    std::string cp8;
    // Bytes before the first "_x" are already in place, so writing starts there.
    size_t out = i;
    while (i < s.size()) {
        int u = escapedUnit(s, i);
        // Not an escape, so the byte is copied; this also covers "_x" followed by non-hex. Reading
        // resumes after each decoded escape, so "_x005F_x000D_" becomes the literal "_x000D_".
        if (u < 0) {
            s[out++] = s[i++];
            continue;
        }
        i += 7;
        uint32_t cp = static_cast<uint32_t>(u);
        // A high surrogate combines with an immediately following low-surrogate escape. Example:
        // "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone high or low
        // surrogate becomes U+FFFD.
        if (cp >= 0xD800 && cp < 0xDC00) {
            int lo = escapedUnit(s, i);
            if (lo >= 0xDC00 && lo < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(lo) - 0xDC00);
                i += 7;
            } else {
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        cp8.clear();
        biff::appendUtf8(cp8, cp);
        // out stays at or behind i: each escape consumes seven or fourteen bytes and writes at
        // most four.
        for (char c : cp8) s[out++] = c;
    }
    s.resize(out);
}

std::string unescapeOoxml(std::string_view s) {
    std::string out(s);
    unescapeOoxmlInPlace(out);
    return out;
}

}  // namespace tandorel::sheet::xlsx
