#include "sheet/textual/delimited_reader.h"

#include <optional>
#include <string>
#include <vector>

#include "sheet/io.h"
#include "sheet/textual/text_input.h"

namespace tandorel::sheet::textual {

namespace {

namespace fs = std::filesystem;

constexpr char kCandidates[] = {'\t', ',', ';', '|'};

enum class Record { End, Read, TooWide };

// Appends `c` to a field unless the field is full; the cut falls between characters.
void addToField(std::string& field, char c) {
    if (field.size() >= kMaxCellBytes &&
        (field.size() > kMaxCellBytes || (static_cast<unsigned char>(c) & 0xC0) != 0x80)) {
        if (field.size() == kMaxCellBytes) field.push_back('\0');  // marks the field full
        return;
    }
    field += c;
}

void endField(std::vector<std::string>& fields, std::string& field, size_t& count) {
    if (field.size() > kMaxCellBytes) field.resize(kMaxCellBytes);
    if (count < static_cast<size_t>(kMaxCols)) fields.push_back(std::move(field));
    ++count;
    field.clear();
}

// Reads one record from `pos` into `fields`. A record of more fields than a sheet has
// columns is read to its end but keeps only the columns that fit (TooWide).
Record nextRecord(std::string_view s, size_t& pos, char delim, std::vector<std::string>& fields) {
    fields.clear();
    if (pos >= s.size()) return Record::End;
    std::string field;
    size_t count = 0;
    bool quoted = false, inQuotes = false;
    while (pos < s.size()) {
        char c = s[pos];
        if (inQuotes) {
            ++pos;
            if (c != '"') {
                addToField(field, c);
            } else if (pos < s.size() && s[pos] == '"') {
                addToField(field, '"');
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
            endField(fields, field, count);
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
        addToField(field, c);
        ++pos;
    }
    endField(fields, field, count);
    return count > static_cast<size_t>(kMaxCols) ? Record::TooWide : Record::Read;
}

bool blankRecord(const std::vector<std::string>& fields) {
    return fields.size() == 1 && fields[0].empty();
}

// Exporters write ="..." so that Excel keeps a code as text: Excel takes it for a formula
// whose value is the text between the quotes ("" standing for one quote). Anything else
// that starts with = is no such formula and stays as written.
std::optional<std::string> quotedFormulaText(std::string_view f) {
    if (f.size() < 3 || !f.starts_with("=\"") || f.back() != '"') return std::nullopt;
    std::string_view inner = f.substr(2, f.size() - 3);
    std::string out;
    out.reserve(inner.size());
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '"') {
            if (i + 1 == inner.size() || inner[i + 1] != '"') return std::nullopt;
            ++i;
        }
        out += inner[i];
    }
    return out;
}

}  // namespace

char detectDelimiter(std::string_view s) {
    // The first lines decide; a sample keeps detection cheap on large files, and a
    // sample of bytes keeps it cheap when the first lines are huge.
    constexpr size_t kSampleRecords = 50;
    constexpr size_t kSampleBytes = 1u << 20;
    if (s.size() > kSampleBytes) {
        s = s.substr(0, kSampleBytes);
        if (size_t end = s.rfind('\n'); end != std::string_view::npos) s = s.substr(0, end + 1);
    }
    char best = 0;
    size_t bestAgreeing = 0, bestCount = 0;
    std::vector<std::string> fields;
    for (char delim : kCandidates) {
        size_t pos = 0, firstCount = 0, agreeing = 0, seen = 0;
        Record r;
        while (seen < kSampleRecords && (r = nextRecord(s, pos, delim, fields)) != Record::End) {
            if (blankRecord(fields)) continue;
            ++seen;
            const size_t count = r == Record::TooWide ? kMaxCols + 1u : fields.size();
            if (firstCount == 0) firstCount = count;
            if (count == firstCount) ++agreeing;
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
    for (Record r; (r = nextRecord(s, pos, delim, fields)) != Record::End;) {
        if (++row > kMaxRows)
            throw FileError(file,
                            "文本表格超过 " + std::to_string(kMaxRows) + " 行，Excel 工作表放不下");
        if (r == Record::TooWide)
            throw FileError(file, "文本表格第 " + std::to_string(row) + " 行超过 " +
                                      std::to_string(kMaxCols) + " 列，Excel 工作表放不下");
        for (size_t c = 0; c < fields.size(); ++c) {
            const int col = static_cast<int>(c) + 1;
            if (auto text = quotedFormulaText(fields[c])) {
                if (!text->empty()) ws.setText(row, col, *text);
            } else {
                placeText(ws, row, col, fields[c]);
            }
        }
    }
    return book;
}

}  // namespace tandorel::sheet::textual
