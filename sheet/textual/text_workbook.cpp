#include "sheet/textual/text_workbook.h"

#include <algorithm>
#include <string>

#include "sheet/io.h"
#include "sheet/textual/delimited_reader.h"
#include "sheet/textual/html_reader.h"
#include "sheet/textual/text_input.h"
#include "sheet/textual/xmlss_reader.h"

namespace tandorel::sheet::textual {

namespace {

namespace fs = std::filesystem;

std::string lowerHead(std::string_view s) {
    std::string out(s.substr(0, 8192));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Text as a person would save it: no control characters but tab, line ends and form feed.
bool looksLikeText(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f';
    });
}

// A declared charset that reads the file's plain ASCII start as something else (UTF-16,
// UTF-32, EBCDIC, BOCU-1 over ASCII bytes) is a wrong declaration: the markup itself
// shows what the bytes are.
bool contradicts(std::string_view bytes, const std::string& charset) {
    std::string_view ascii = bytes.substr(0, 1024);
    auto high = std::find_if(ascii.begin(), ascii.end(),
                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    ascii = ascii.substr(0, static_cast<size_t>(high - ascii.begin()));
    auto text = toUtf8(ascii, charset);
    return text && *text != ascii;
}

std::string decodeOrThrow(std::string_view bytes, const std::string& charset,
                          const fs::path& file) {
    if (!contradicts(bytes, charset))
        if (auto text = toUtf8(bytes, charset)) return std::move(*text);
    // A charset no converter knows: read the text as if it declared none.
    if (auto text = toUtf8(bytes, guessCharset(bytes))) return std::move(*text);
    throw FileError(file, "无法识别文件的字符编码：" + charset);
}

}  // namespace

std::unique_ptr<Workbook> readTextWorkbook(std::string_view bytes, const fs::path& file) {
    const Bom bom = detectBom(bytes);
    const std::string_view body = bytes.substr(bomSize(bom));
    std::string decoded;
    bool isDecoded = false;
    if (bom != Bom::None) {
        // A UTF-8 BOM promises UTF-8, not that every byte after it is: stray bytes become
        // U+FFFD here, as they do for UTF-16, instead of reaching the cells.
        auto text = toUtf8(body, bom == Bom::Utf8      ? "UTF-8"
                                 : bom == Bom::Utf16le ? "UTF-16LE"
                                                       : "UTF-16BE");
        if (!text) return nullptr;
        decoded = std::move(*text);
        isDecoded = true;
    }
    const std::string_view view = isDecoded ? std::string_view(decoded) : body;
    const std::string head = lowerHead(view);
    const size_t first = head.find_first_not_of(" \t\r\n");
    const bool markup = first != std::string::npos && head[first] == '<';

    std::unique_ptr<Workbook> book;
    if (markup && head.find("urn:schemas-microsoft-com:office:spreadsheet") != std::string::npos &&
        head.find("workbook") != std::string::npos) {
        if (isDecoded || bom == Bom::Utf8) {
            book = readSpreadsheetXml(view, file);
        } else {
            std::string charset = declaredXmlEncoding(view);
            if (charset.empty()) charset = guessCharset(view);
            book = readSpreadsheetXml(decodeOrThrow(view, charset, file), file);
        }
    } else if (head.find("<html") != std::string::npos ||
               head.find("<!doctype html") != std::string::npos ||
               head.find("<table") != std::string::npos) {
        if (isDecoded || bom == Bom::Utf8) {
            book = readHtmlTables(view, file);
        } else {
            std::string charset = declaredHtmlCharset(view);
            if (charset.empty()) charset = guessCharset(view);
            book = readHtmlTables(decodeOrThrow(view, charset, file), file);
        }
    } else if (markup) {
        return nullptr;
    } else {
        std::string text;
        if (isDecoded || bom == Bom::Utf8 || isUtf8(view)) {
            text = std::string(view);
        } else if (auto decoded = toUtf8(view, guessCharset(view))) {
            text = std::move(*decoded);
        } else {
            return nullptr;
        }
        if (text.empty() || !looksLikeText(text)) return nullptr;
        book = readDelimitedText(text, file);
    }
    if (book) book->sourceFormat = formatForExtension(file);
    return book;
}

}  // namespace tandorel::sheet::textual
