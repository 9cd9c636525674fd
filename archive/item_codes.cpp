/*
 * Collects distinct item codes from export sheets and from code-file text into a CodeList, and
 * turns a list back into file text; collectCodes and addCodeFileText both rely on CodeList::add to
 * drop repeats.
 */
#include "archive/item_codes.h"

#include "archive/archive_text.h"
#include "frame/text_file.h"

namespace tandorel::archive {

bool CodeList::add(std::string code) {
    // The set keeps its own copy, and the code is then moved into the vector.
    if (!m_seen.insert(code).second) return false;
    m_codes.push_back(std::move(code));
    return true;
}

SheetCodes collectCodes(const sheet::Worksheet& ws, CodeSheet kind, CodeList& list) {
    constexpr int kCodeColumn = 2;
    SheetCodes result;
    // The value is at least 1, so a column with no codes reads no rows.
    result.lastRow = std::max(1, ws.lastRowInColumn(kCodeColumn));
    // Wholesale stops one row early: when the codes end in row 10, rows 2 to 9 are read.
    const int lastRead = kind == CodeSheet::Wholesale ? result.lastRow - 1 : result.lastRow;
    for (int r = 2; r <= lastRead; ++r) {
        std::string code = trimmedCellText(ws.value(r, kCodeColumn));
        if (code.empty() || code == "货号") continue;
        if (kind == CodeSheet::Wholesale && code == "合计") continue;
        if (list.add(std::move(code))) ++result.added;
    }
    return result;
}

std::string codeFileText(const CodeList& list) {
    return frame::joinLines(list.codes()) + frame::kCrLf;
}

void addCodeFileText(std::string_view text, CodeList& list) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string code = trimBlanks(text.substr(start, end - start));
        if (!code.empty()) list.add(std::move(code));
        // CR LF is one line end.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

}  // namespace tandorel::archive
