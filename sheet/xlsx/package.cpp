/*
 * Reads the relationships of a package part and resolves each target to a part name.
 * readRelationships builds the .rels name beside the source part and streams it through
 * RelsHandler, which keeps the last segment of the type URI as the kind and resolves internal
 * targets against the source part's folder with resolveTarget.
 */
#include "sheet/xlsx/package.h"

#include "sheet/xlsx/xml_stream.h"
#include "sheet/xlsx/zip_reader.h"

namespace tandorel::sheet::xlsx {

namespace {

class RelsHandler : public XmlHandler {
public:
    RelsHandler(std::string source, std::vector<Relationship>& out)
        : m_source(std::move(source)), m_out(out) {}
    void start(std::string_view name, const char** atts) override {
        if (name != "Relationship") return;
        const char* id = attr(atts, "Id");
        const char* type = attr(atts, "Type");
        const char* target = attr(atts, "Target");
        const char* mode = attr(atts, "TargetMode");
        // An entry missing Id, Type or Target is skipped.
        if (!id || !type || !target) return;
        Relationship r;
        r.id = id;
        std::string_view t(type);
        // With no '/' in the type, rfind gives npos and npos + 1 wraps to 0, so the whole type is
        // kept.
        r.kind = std::string(t.substr(t.rfind('/') + 1));
        if (!mode || std::string_view(mode) != "External")
            r.target = resolveTarget(m_source, target);
        m_out.push_back(std::move(r));
    }
    void end(std::string_view) override {}

private:
    std::string m_source;
    std::vector<Relationship>& m_out;
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string resolveTarget(std::string_view source, std::string_view target) {
    std::string decoded;
    for (size_t i = 0; i < target.size(); ++i) {
        // A '%' followed by two hex digits is decoded ("sheet%201.xml" -> "sheet 1.xml"); any
        // other '%' stays as it is.
        if (target[i] == '%' && i + 2 < target.size() && hexDigit(target[i + 1]) >= 0 &&
            hexDigit(target[i + 2]) >= 0) {
            decoded.push_back(
                static_cast<char>(hexDigit(target[i + 1]) * 16 + hexDigit(target[i + 2])));
            i += 2;
        } else {
            // Backslashes count as folder separators.
            decoded.push_back(target[i] == '\\' ? '/' : target[i]);
        }
    }
    std::vector<std::string> parts;
    // A relative target starts from the source part's folder: for "xl/workbook.xml" the parts
    // begin as ["xl"].
    if (decoded.empty() || decoded.front() != '/') {
        size_t slash = source.rfind('/');
        std::string_view dir = slash == std::string_view::npos ? "" : source.substr(0, slash);
        size_t pos = 0;
        while (pos < dir.size()) {
            size_t next = dir.find('/', pos);
            if (next == std::string_view::npos) next = dir.size();
            if (next > pos) parts.emplace_back(dir.substr(pos, next - pos));
            pos = next + 1;
        }
    }
    size_t pos = 0;
    // The <= lets the segment after the last slash be read as well.
    while (pos <= decoded.size()) {
        size_t next = decoded.find('/', pos);
        if (next == std::string::npos) next = decoded.size();
        std::string seg = decoded.substr(pos, next - pos);
        // ".." drops one folder but never goes above the root; "." and empty segments are skipped.
        // Source "xl/worksheets/sheet1.xml" with target "../media/a.png" gives "xl/media/a.png".
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        pos = next + 1;
    }
    std::string out;
    // The result never has a leading slash, even for an absolute target.
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

std::vector<Relationship> readRelationships(ZipReader& zip, const std::string& sourcePart) {
    std::string rels;
    size_t slash = sourcePart.rfind('/');
    // For "xl/workbook.xml" the rels part is "xl/_rels/workbook.xml.rels"; for "" it is
    // "_rels/.rels".
    if (slash == std::string::npos)
        rels = "_rels/" + sourcePart + ".rels";
    else
        rels = sourcePart.substr(0, slash) + "/_rels/" + sourcePart.substr(slash + 1) + ".rels";
    std::vector<Relationship> out;
    auto in = zip.open(rels);
    if (!in) return out;
    RelsHandler h(sourcePart, out);
    parseXml(*in, h, zip.file());
    return out;
}

}  // namespace tandorel::sheet::xlsx
