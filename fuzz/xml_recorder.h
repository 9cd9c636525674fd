#pragma once
// The events of one XML document as text, for comparing our scanner with expat. Adjacent
// texts are joined: where a text is split into callbacks is each parser's own business.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/xlsx/xml_scanner.h"

namespace tandorel::fuzz {

class XmlRecorder : public sheet::xlsx::XmlHandler {
public:
    std::vector<std::string> events;

    void start(std::string_view name, const char** atts) override {
        std::string e = "<" + std::string(name);
        for (; *atts; atts += 2) e += std::string(" ") + atts[0] + "=[" + atts[1] + "]";
        events.push_back(e);
        m_text = false;
    }
    void end(std::string_view name) override {
        events.push_back("</" + std::string(name));
        m_text = false;
    }
    void text(std::string_view s) override {
        if (!m_text) events.emplace_back("#");
        events.back().append(s);
        m_text = true;
    }

private:
    bool m_text = false;
};

// A document handed out `chunk` bytes at a time, so constructs straddle every boundary.
class ChunkedSource : public sheet::xlsx::ByteSource {
public:
    ChunkedSource(std::string_view doc, size_t chunk) : m_doc(doc), m_chunk(chunk) {}
    size_t read(char* buffer, size_t size) override {
        size_t n = std::min({size, m_chunk, m_doc.size() - m_pos});
        m_doc.copy(buffer, n, m_pos);
        m_pos += n;
        return n;
    }

private:
    std::string_view m_doc;
    size_t m_chunk;
    size_t m_pos = 0;
};

}  // namespace tandorel::fuzz
