#pragma once
// Streaming XML for package parts, on expat. Element and attribute names reach the
// handler without their namespace prefix: writers use prefixes freely (x:c, ns:id)
// and Strict files use other namespace URIs for the same local names. A document
// type declaration is refused outright, so no entity is ever declared or expanded.

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tandorel::sheet::xlsx {

class ZipEntryStream;
class ZipReader;

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // atts: name, value, name, value, ..., nullptr (names still prefixed; use attr()).
    virtual void start(std::string_view name, const char** atts) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
};

// One text (a cell's, a shared string's) longer than this is no spreadsheet's: Excel
// allows 32,767 characters. Readers refuse it rather than grow without end.
inline constexpr size_t kMaxTextBytes = 16u << 20;

// The local part of a possibly prefixed name.
inline std::string_view localName(const char* name) {
    const char* local = name;
    const char* p = name;
    for (; *p; ++p)
        if (*p == ':') local = p + 1;
    return std::string_view(local, static_cast<size_t>(p - local));
}

// The value of the attribute whose local name is `name`, or nullptr.
const char* attr(const char** atts, std::string_view name);

// Parses one part; handler exceptions stop the parse and propagate. Throws FileError
// naming `file` and the part for malformed XML or a DTD.
void parseXml(ZipEntryStream& in, XmlHandler& handler, const std::filesystem::path& file);
// The large parts (worksheets, the shared-string table) are read by our own scanner
// (xml_scanner.h), several times faster than expat. Where it gives up, `restart` must put
// the handler and everything it filled back as they were before the first event, and
// expat reads the part again from its start: what expat refuses stays refused, with its
// reason. The part must exist.
void parseLargePart(ZipReader& zip, const std::string& part, XmlHandler& handler,
                    const std::function<void()>& restart);
void parseXml(std::string_view document, const std::string& partName, XmlHandler& handler,
              const std::filesystem::path& file);

// A number as XML writers put it in a value or an attribute: surrounding white space
// and a leading "+" allowed, nothing else around it; nullopt for anything else and for
// infinities.
std::optional<double> parseXmlNumber(std::string_view s);

// Excel's escape for characters XML cannot carry: "_x000D_" is a carriage return.
// "_x005F_" escapes the underscore itself.
std::string unescapeOoxml(std::string_view s);
void unescapeOoxmlInPlace(std::string& s);

}  // namespace tandorel::sheet::xlsx
