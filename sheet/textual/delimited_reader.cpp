#include "sheet/textual/delimited_reader.h"

#include <string>
#include <vector>

#include "sheet/io.h"
#include "sheet/textual/text_input.h"

namespace tandorel::sheet::textual {

namespace {

namespace fs = std::filesystem;

constexpr char kCandidates[] = {'\t', ',', ';', '|'};

// Reads one record from `pos` into `fields`; returns false at the end of the text.
bool nextRecord(std::string_view s, size_t& pos, char delim, std::vector<std::string>& fields) {
    fields.clear();
    if (pos >= s.size()) return false;
    std::string field;
    bool quoted = false, inQuotes = false;
    while (pos < s.size()) {
        char c = s[pos];
        if (inQuotes) {
            ++pos;
            if (c != '"') {
                field += c;
            } else if (pos < s.size() && s[pos] == '"') {
                field += '"';
                ++pos;
            } else {
                inQuotes = false;
            }
            continue;
        }
        if (c == '"' && field.empty() && !quoted) {
            quoted = inQuotes = true;
            ++pos;
            continue;
        }
        if (c == delim) {
            fields.push_back(std::move(field));
            field.clear();
            quoted = false;
            ++pos;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++pos;
            if (c == '\r' && pos < s.size() && s[pos] == '\n') ++pos;
            break;
        }
        // Text after a closing quote belongs to the field, as Excel reads it.
        field += c;
        ++pos;
    }
    fields.push_back(std::move(field));
    return true;
}

bool blankRecord(const std::vector<std::string>& fields) {
    return fields.size() == 1 && fields[0].empty();
}

}  // namespace

char detectDelimiter(std::string_view s) {
    // The first lines decide; a sample keeps detection cheap on large files.
    constexpr size_t kSampleRecords = 50;
    char best = 0;
    size_t bestAgreeing = 0, bestCount = 0;
    std::vector<std::string> fields;
    for (char delim : kCandidates) {
        size_t pos = 0, firstCount = 0, agreeing = 0, seen = 0;
        while (seen < kSampleRecords && nextRecord(s, pos, delim, fields)) {
            if (blankRecord(fields)) continue;
            ++seen;
            if (firstCount == 0) firstCount = fields.size();
            if (fields.size() == firstCount) ++agreeing;
        }
        // The separator that splits the most lines alike wins; between equals, the one
        // giving more columns (a comma inside semicolon-separated fields is data).
        if (firstCount > 1 &&
            (agreeing > bestAgreeing || (agreeing == bestAgreeing && firstCount > bestCount))) {
            best = delim;
            bestAgreeing = agreeing;
            bestCount = firstCount;
        }
    }
    return best;
}

std::unique_ptr<Workbook> readDelimitedText(std::string_view s, const fs::path& file) {
    const char delim = detectDelimiter(s);
    if (!delim) return nullptr;
    auto book = std::make_unique<Workbook>();
    Worksheet& ws = book->addSheet(usableSheetName(*book, sheetNameFromFile(file)));
    std::vector<std::string> fields;
    size_t pos = 0;
    int row = 0;
    while (nextRecord(s, pos, delim, fields)) {
        if (++row > kMaxRows)
            throw FileError(file,
                            "文本表格超过 " + std::to_string(kMaxRows) + " 行，Excel 工作表放不下");
        if (fields.size() > static_cast<size_t>(kMaxCols))
            throw FileError(file, "文本表格第 " + std::to_string(row) + " 行超过 " +
                                      std::to_string(kMaxCols) + " 列，Excel 工作表放不下");
        for (size_t c = 0; c < fields.size(); ++c)
            placeText(ws, row, static_cast<int>(c) + 1, fields[c]);
    }
    return book;
}

}  // namespace tandorel::sheet::textual
