#pragma once
// A scanner of our own for the plain markup that spreadsheet writers put in their large
// parts (worksheets, the shared-string table). Expat spends most of a large .xlsx read on
// generality those parts never use; this reads them several times faster.
//
// It only ever reads a document as expat would: elements, attributes, text, the five
// predefined entities, character references and an XML declaration in UTF-8. At anything
// else (comments, CDATA, processing instructions, a DTD, non-ASCII names, an over-long
// text) and at anything malformed, it gives up and says so; the caller then starts again
// with expat, which decides what the document means or why it is refused.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sheet/xlsx/xml_stream.h"

namespace tandorel::sheet::xlsx {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes; 0 at the end.
    virtual size_t read(char* buffer, size_t size) = 0;
};

// Markup-compatibility blocks (mc:AlternateContent) offer extension markup in mc:Choice
// and plain markup in mc:Fallback. We understand no extension, so the choices are
// skipped and the fallback reaches the handler as if written in place. Both parsers
// deliver their events through this filter, so a document means the same to either.
class XmlEvents {
public:
    explicit XmlEvents(XmlHandler& handler) : m_handler(handler) {}
    void start(const char* name, const char** atts);
    void end(const char* name);
    void text(std::string_view s) {
        if (!m_skip) m_handler.text(s);
    }

private:
    static constexpr uint8_t kPlain = 0, kBlock = 1, kTransparent = 2;
    XmlHandler& m_handler;
    std::vector<uint8_t> m_kinds;
    int m_skip = 0;
};

// True when the whole document was read and every event delivered. False when the
// scanner gave up: some events may have reached the handler by then. Exceptions from the
// handler propagate.
bool scanXml(ByteSource& in, XmlHandler& handler);

}  // namespace tandorel::sheet::xlsx
