/*
 * Builds a user message saying why some bytes are not a workbook, running from the narrowest tests
 * to the broadest. It checks empty input first, then a workbook signature cut short, then fixed
 * signatures of other common formats, then markers in a lowercased ASCII view of the first 8 KiB,
 * and finally a test for plain text. Every message except the empty and truncated ones ends with
 * the shared advice to resave the file as .xls or .xlsx.
 */
#include "sheet/biff/content_kind.h"

#include <algorithm>
#include <string>

namespace tandorel::sheet {

namespace {

// The first bytes as lower-case ASCII, with UTF-16 text narrowed and a UTF-8 BOM dropped.
std::string asciiHead(std::string_view b) {
    std::string out;
    size_t step = 1, start = 0;
    if (b.size() >= 2 &&
        ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF'))) {
        step = 2;
        // Starts one byte past the BOM. For FF FE, index 2 is the low byte of the first unit; for
        // FE FF, index 3 is.
        start = b[0] == '\xFF' ? 2 : 3;
    } else if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
        start = 3;
    }
    // The 2048 cap bounds the lowered copy. For UTF-16, the skipped bytes of each unit are never
    // checked.
    for (size_t i = start; i < b.size() && out.size() < 2048; i += step) {
        char c = b[i];
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

bool looksLikeText(std::string_view head) {
    return !head.empty() && std::all_of(head.begin(), head.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 0x20 || c == '\t' || c == '\r' || c == '\n';
    });
}

}  // namespace

std::string describeNonWorkbook(std::string_view b) {
    const std::string tail = "，不是 Excel 工作簿。请用 Excel 打开后另存为 .xls 或 .xlsx 格式再试";
    if (b.empty()) return "文件是空的（0 字节），不是 Excel 工作簿";
    // The first bytes of a workbook's signature and nothing after them: a copy cut short.
    for (std::string_view magic : {std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8),
                                   std::string_view("PK\x03\x04", 4)})
        if (b.size() < magic.size() && magic.starts_with(b))
            return "文件头不完整，文件已损坏或被截断（只有 " + std::to_string(b.size()) + " 字节）";
    if (b.size() >= 2 && b[0] == '\x1F' && b[1] == '\x8B') return "这是 gzip 压缩文件" + tail;
    if (b.substr(0, 4) == "%PDF") return "这是 PDF 文件" + tail;
    if (b.substr(0, 2) == "BM" || b.substr(0, 4) == "\x89PNG" || b.substr(0, 3) == "\xFF\xD8\xFF" ||
        b.substr(0, 4) == "GIF8")
        return "这是图片文件" + tail;
    if (b.substr(0, 4) == "Rar!" || b.substr(0, 6) == "7z\xBC\xAF\x27\x1C")
        return "这是压缩包文件" + tail;
    const std::string head = asciiHead(b.substr(0, 8192));
    // Checked before HTML, because SpreadsheetML's Table element, once lowercased, would also
    // match "<table".
    if (head.find("urn:schemas-microsoft-com:office:spreadsheet") != std::string::npos ||
        head.find("<workbook") != std::string::npos || head.find(":workbook") != std::string::npos)
        return "这是 Excel 2003 XML 表格（SpreadsheetML）" + tail;
    if (head.find("<html") != std::string::npos ||
        head.find("<!doctype html") != std::string::npos ||
        head.find("<table") != std::string::npos)
        return "这是网页（HTML）文件" + tail;
    size_t first = head.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && head.compare(first, 5, "<?xml") == 0)
        return "这是 XML 文件" + tail;
    // Only the first 512 characters must be free of control bytes other than tab, CR and LF. An
    // empty head never counts as text.
    if (looksLikeText(head.substr(0, 512)))
        return "这是文本文件（例如 CSV 或制表符分隔的文本）" + tail;
    return "文件格式无法识别" + tail;
}

}  // namespace tandorel::sheet
