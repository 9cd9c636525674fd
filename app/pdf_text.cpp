/*
 * Scans a PDF written by Qt for each /ToUnicode reference, finds the object it names, and rewrites
 * that object's uncompressed CMap stream in place. fixMap walks the stream line by line and tracks
 * whether it is inside a bfrange or a bfchar block. fixLine then swaps each four-digit destination
 * code point that the radical table maps to an ideograph. The table merges the
 * radical-to-ideograph pairs of the 宋体 print family and the Chinese fallback family and is built
 * once; the file is written back only if some map changed.
 */
#include "app/pdf_text.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sheet/font_metrics.h"

namespace tandorel::app {

namespace {

const std::unordered_map<char32_t, char32_t>& radicalTable() {
    static const auto table = [] {
        std::unordered_map<char32_t, char32_t> t;
        // emplace keeps the first pair for a radical, so the 宋体 print family wins over the
        // fallback family.
        for (const std::string& family :
             {sheet::printFamily("宋体"), sheet::chineseFallbackFamily()})
            for (auto [radical, ideograph] : sheet::radicalIdeographs(family))
                t.emplace(radical, ideograph);
        return t;
    }();
    return table;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Rewrites the <XXXX> code points of one line of a ToUnicode map, leaving its first
// `skip` tokens (the glyph ids) alone.
void fixLine(std::string& data, size_t begin, size_t end, int skip) {
    const auto& table = radicalTable();
    int token = 0;
    for (size_t i = begin; i < end; ++i) {
        if (data[i] != '<') continue;
        const size_t close = data.find('>', i);
        // A token that is not closed before the line's end stops work on the line.
        if (close == std::string::npos || close > end) return;
        // Only tokens after the glyph ids with exactly four hex digits between the brackets are
        // candidates; longer tokens are left as they are.
        if (token++ >= skip && close - i == 5) {
            char32_t cp = 0;
            bool ok = true;
            for (size_t k = i + 1; k < close; ++k) {
                const int v = hexValue(data[k]);
                ok = ok && v >= 0;
                // A bad digit counts as 0 but sets ok to false, so such a token is never looked
                // up.
                cp = cp * 16 + static_cast<char32_t>(v < 0 ? 0 : v);
            }
            auto it = ok ? table.find(cp) : table.end();
            // Only replacements that fit in four hex digits are written, which keeps the length
            // and so every offset in the file.
            if (it != table.end() && it->second <= 0xFFFF) {
                char hex[5];
                // snprintf writes four digits and a NUL into the five bytes; only the four digits
                // are copied into the data.
                std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(it->second));
                data.replace(i + 1, 4, hex, 4);
            }
        }
        // The loop's ++i then steps past the '>'.
        i = close;
    }
}

void fixMap(std::string& data, size_t begin, size_t end) {
    int skip = 0;  // glyph ids leading each line: 2 in ranges, 1 in single entries
    size_t line = begin;
    while (line < end) {
        size_t next = data.find('\n', line);
        // A last line with no newline ends at the end of the stream.
        if (next == std::string::npos || next > end) next = end;
        const std::string_view text(data.data() + line, next - line);
        if (text.find("beginbfrange") != std::string_view::npos) {
            skip = 2;
        } else if (text.find("beginbfchar") != std::string_view::npos) {
            skip = 1;
        } else if (text.find("endbf") != std::string_view::npos) {
            skip = 0;
        } else if (skip > 0) {
            // A range without an array maps consecutive glyphs to consecutive code points
            // from its start; changing that start would shift the others.
            if (skip == 2 && text.find('[') == std::string_view::npos) {
                line = next + 1;
                continue;
            }
            // Reached for bfchar lines and for ranges with an array, where each code point stands
            // alone; a bfchar line skips one token, its glyph id.
            fixLine(data, line, next, skip);
        }
        line = next + 1;
    }
}

}  // namespace

void restoreIdeographs(const std::filesystem::path& pdf) {
    std::string data;
    {
        std::ifstream in(pdf, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + pdf.string());
        data.assign(std::istreambuf_iterator<char>(in), {});
    }
    // With an empty table there is nothing to restore, and the file is not rewritten.
    if (radicalTable().empty()) return;
    bool changed = false;
    size_t pos = 0;
    while ((pos = data.find("/ToUnicode ", pos)) != std::string::npos) {
        // Moves past the 11 characters of "/ToUnicode " to the object number.
        pos += 11;
        const size_t numEnd = data.find(' ', pos);
        if (numEnd == std::string::npos) break;
        // Built by appending: GCC 12 warns falsely (-Wrestrict) on "\n" + std::string.
        std::string header(1, '\n');
        // The search text is "\nN 0 obj", so only objects of generation 0 that start a line are
        // found.
        header.append(data, pos, numEnd - pos).append(" 0 obj");
        const size_t obj = data.find(header);
        // pos has already moved past this reference, so the scan goes on to the next one.
        if (obj == std::string::npos) continue;
        const size_t stream = data.find("stream\n", obj);
        const size_t endStream = data.find("endstream", obj);
        if (stream == std::string::npos || endStream == std::string::npos || stream > endStream)
            continue;
        // Only plain text maps; a compressed one is left as it is.
        const std::string_view dict(data.data() + obj, stream - obj);
        if (dict.find("/Filter") != std::string_view::npos) continue;
        const std::string before = data.substr(stream, endStream - stream);
        // stream + 7 skips "stream\n", so the map starts at its first line.
        fixMap(data, stream + 7, endStream);
        // Comparing with the copy taken before fixMap tells whether this map changed.
        changed = changed || data.compare(stream, endStream - stream, before) != 0;
    }
    if (!changed) return;
    std::ofstream out(pdf, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // The stream state is checked after the write, so a failed open or write both throw.
    if (!out) throw std::runtime_error("cannot write " + pdf.string());
}

}  // namespace tandorel::app
