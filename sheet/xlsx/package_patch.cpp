#include "sheet/xlsx/package_patch.h"

#include <zip.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "sheet/io.h"

namespace tandorel::sheet::xlsx {

namespace {

std::string escapeXml(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

// libzip's texts are English; a failure of the system is told in the system's words.
[[noreturn]] void zipFailure(const std::filesystem::path& file, const std::string& what,
                             zip_error_t* error) {
    if (zip_error_system_type(error) == ZIP_ET_SYS) {
        const int code = zip_error_code_system(error);
        throw FileError(file, what + "：" + std::generic_category().message(code), code);
    }
    throw FileError(file,
                    what + "（压缩包错误 " + std::to_string(zip_error_code_zip(error)) + "）");
}

// A large sheet part is deflated at a fast level: at the default level deflating took
// most of the time a 60,000-row save needs, three times as long as level 2, for a
// package a sixth smaller. Excel and LibreOffice read every level.
int compressionLevel(size_t partSize) {
    constexpr size_t kLargePart = 1 << 20;
    return partSize >= kLargePart ? 2 : 6;
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};

}  // namespace

std::string utf8Path(const std::filesystem::path& p) {
    std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

std::string patchStylesXml(std::string xml, const PackagePatch& patch) {
    for (const auto& [placeholder, code] : patch.formatCodes)
        replaceAll(xml, "formatCode=\"" + placeholder + "\"",
                   "formatCode=\"" + escapeXml(code) + "\"");
    if (patch.quotePrefixXfs.empty()) return xml;

    replaceAll(xml, "<charset val=\"" + std::to_string(kQuotePrefixCharsetMarker) + "\"/>", "");
    std::vector<int> wanted = patch.quotePrefixXfs;
    std::sort(wanted.begin(), wanted.end());
    size_t pos = xml.find("<cellXfs");
    size_t stop = xml.find("</cellXfs>");
    if (pos == std::string::npos || stop == std::string::npos) return xml;
    int index = 0;
    size_t next = 0;
    while ((pos = xml.find("<xf ", pos)) != std::string::npos && pos < stop &&
           next < wanted.size()) {
        if (index == wanted[next]) {
            const std::string flag = " quotePrefix=\"1\"";
            xml.insert(pos + 3, flag);
            stop += flag.size();
            ++next;
        }
        ++index;
        pos += 4;
    }
    return xml;
}

std::string patchWorkbookXml(std::string xml, const PackagePatch& patch) {
    if (!patch.date1904) return xml;
    size_t pos = xml.find("<workbookPr");
    if (pos != std::string::npos) xml.insert(pos + 11, " date1904=\"1\"");
    return xml;
}

std::string patchTexts(std::string xml,
                       const std::vector<std::pair<std::string, std::string>>& texts) {
    for (const auto& [placeholder, text] : texts)
        replaceAll(xml, ">" + placeholder + "<", ">" + escapeXml(text) + "<");
    return xml;
}

std::string patchSheetData(const std::string& xml, const SheetData& data) {
    static constexpr std::string_view kEmpty = "<sheetData/>";
    static constexpr std::string_view kDimension = "<dimension ref=\"";
    const size_t dim = xml.find(kDimension);
    const size_t refAt = dim == std::string::npos ? dim : dim + kDimension.size();
    const size_t refEnd = refAt == std::string::npos ? refAt : xml.find('"', refAt);
    const size_t rows = xml.find(kEmpty);
    if (refEnd == std::string::npos || rows == std::string::npos || rows < refEnd)
        throw std::logic_error("worksheet part without dimension or sheetData");
    std::string out;
    out.reserve(xml.size() + data.dimension.size() + data.xml.size());
    out.append(xml, 0, refAt);
    out += data.dimension;
    out.append(xml, refEnd, rows - refEnd);
    out += data.xml;
    out.append(xml, rows + kEmpty.size());
    return out;
}

std::string patchMergeCells(std::string xml, const std::vector<std::string>& refs) {
    if (refs.empty()) return xml;
    std::string element = "<mergeCells count=\"" + std::to_string(refs.size()) + "\">";
    for (const std::string& ref : refs) element += "<mergeCell ref=\"" + ref + "\"/>";
    element += "</mergeCells>";
    for (std::string_view end : {"</sheetData>", "<sheetData/>"}) {
        size_t pos = xml.find(end);
        if (pos != std::string::npos) {
            xml.insert(pos + end.size(), element);
            return xml;
        }
    }
    throw std::logic_error("worksheet part without sheetData");
}

namespace {

// The name of a part's root element, from its first bytes; empty when none is found.
std::string rootName(std::string_view head) {
    for (size_t at = head.find('<'); at != std::string_view::npos; at = head.find('<', at + 1)) {
        if (at + 1 >= head.size() || head[at + 1] == '?' || head[at + 1] == '!') continue;
        size_t end = head.find_first_of(" \t\r\n/>", at + 1);
        return end == std::string_view::npos ? std::string()
                                             : std::string(head.substr(at + 1, end - at - 1));
    }
    return {};
}

// Whether a part read to its end closes its root element: a part cut short does not.
bool closesRoot(const std::string& head, std::string tail) {
    while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\n' || tail.back() == '\r'))
        tail.pop_back();
    const std::string root = rootName(head);
    if (root.empty()) return false;
    if (tail.ends_with("</" + root + ">")) return true;
    // A root without children: "<root .../>" and nothing after it.
    return tail.ends_with("/>") && head.find('<', head.find("<" + root) + 1) == std::string::npos;
}

}  // namespace

bool packageComplete(const std::filesystem::path& file) {
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> z(
        zip_open(utf8Path(file).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!z) return false;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0);
        if (!name) return false;
        const std::string_view part(name);
        if (!part.ends_with(".xml") && !part.ends_with(".rels")) continue;
        zip_file_t* f = zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0);
        if (!f) return false;
        std::string head, tail;
        char buf[65536];
        zip_int64_t got;
        while ((got = zip_fread(f, buf, sizeof buf)) > 0) {
            if (head.size() < 512)
                head.append(buf, static_cast<size_t>(std::min<zip_int64_t>(got, 512)));
            tail.append(buf, static_cast<size_t>(got));
            if (tail.size() > 256) tail.erase(0, tail.size() - 256);
        }
        zip_fclose(f);
        // A read error is a damaged entry (its checksum does not match).
        if (got < 0 || !closesRoot(head, tail)) return false;
    }
    return true;
}

void patchPackage(const std::filesystem::path& file, PackagePatch patch) {
    if (patch.empty()) return;
    int code = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(utf8Path(file).c_str(), 0, &code));
    if (!z) throw FileError(file, "无法重新打开刚写入的文件以补充样式信息");

    // The buffers must live until zip_close has written them; a deque keeps them put.
    std::deque<std::string> keep;
    auto edit = [&](const std::string& part, const std::function<std::string(std::string)>& fn) {
        zip_int64_t idx = zip_name_locate(z.get(), part.c_str(), 0);
        if (idx < 0) throw FileError(file, "写入的文件缺少部件 " + part);
        zip_stat_t st;
        zip_file_t* f =
            zip_stat_index(z.get(), idx, 0, &st) == 0 ? zip_fopen_index(z.get(), idx, 0) : nullptr;
        if (!f) throw FileError(file, "无法读取刚写入的部件 " + part);
        std::string xml(static_cast<size_t>(st.size), '\0');
        zip_int64_t n = zip_fread(f, xml.data(), xml.size());
        zip_fclose(f);
        if (n != static_cast<zip_int64_t>(xml.size()))
            throw FileError(file, "无法读取刚写入的部件 " + part);
        const std::string& out = keep.emplace_back(fn(std::move(xml)));
        zip_source_t* src = zip_source_buffer(z.get(), out.data(), out.size(), 0);
        // Removed and added again rather than replaced: libzip 1.7 deflates a replaced
        // entry at its strongest level whatever level is asked for, ten times slower on a
        // large sheet for a few percent of size. The part moves to the package's end,
        // which readers do not mind.
        zip_int64_t added = -1;
        if (!src || zip_delete(z.get(), static_cast<zip_uint64_t>(idx)) != 0 ||
            (added = zip_file_add(z.get(), part.c_str(), src, ZIP_FL_ENC_UTF_8)) < 0 ||
            zip_set_file_compression(z.get(), static_cast<zip_uint64_t>(added), ZIP_CM_DEFLATE,
                                     compressionLevel(out.size())) != 0) {
            if (src && added < 0) zip_source_free(src);
            zipFailure(file, "无法更新部件 " + part, zip_get_error(z.get()));
        }
    };
    if (!patch.quotePrefixXfs.empty() || !patch.formatCodes.empty())
        edit("xl/styles.xml",
             [&](std::string xml) { return patchStylesXml(std::move(xml), patch); });
    if (patch.date1904)
        edit("xl/workbook.xml",
             [&](std::string xml) { return patchWorkbookXml(std::move(xml), patch); });
    // A part can be replaced only once, so each sheet gets all of its edits in one go.
    std::map<std::string, int> sheetParts;
    for (const auto& entry : patch.texts) sheetParts[entry.first];
    for (const auto& entry : patch.merges) sheetParts[entry.first];
    for (const auto& entry : patch.sheetData) sheetParts[entry.first];
    const std::vector<std::pair<std::string, std::string>> noTexts;
    const std::vector<std::string> noMerges;
    for (const auto& entry : sheetParts) {
        const std::string& part = entry.first;
        auto texts = patch.texts.find(part);
        auto merges = patch.merges.find(part);
        auto data = patch.sheetData.find(part);
        edit(part, [&](std::string xml) {
            // Edited while the part is small; the rows go in last.
            xml = patchTexts(std::move(xml), texts == patch.texts.end() ? noTexts : texts->second);
            xml = patchMergeCells(std::move(xml),
                                  merges == patch.merges.end() ? noMerges : merges->second);
            if (data == patch.sheetData.end()) return xml;
            std::string whole = patchSheetData(xml, data->second);
            data->second = SheetData();  // the part's copy is the one kept
            return whole;
        });
    }
    if (zip_close(z.get()) != 0) zipFailure(file, "写入文件时出错", zip_get_error(z.get()));
    z.release();
}

}  // namespace tandorel::sheet::xlsx
