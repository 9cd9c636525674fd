/*
 * Helpers for the archive tests. Fixture spreadsheets are made by serialising rows to JSON and
 * running Python, with xlwt for .xls and openpyxl for .xlsx, and dumpValues reads a sheet back as
 * plain text for comparison. ArchiveWindowTest starts an archive window on construction, presses
 * its buttons by label, and reads its run log with timestamps removed.
 */
#include "archive_fixture.h"

#include <fstream>
#include <sstream>

#include "frame/fs_util.h"

namespace tandorel::test {

namespace fs = std::filesystem;

namespace {

// Doubles are printed with 17 significant digits so the value read back is the same double.
// Strings are quoted through jsonQuote, and any other alternative becomes null, which the write
// scripts treat as an empty cell.
std::string jsonCell(const Cell& cell) {
    if (const double* d = std::get_if<double>(&cell)) {
        std::ostringstream out;
        out.precision(17);
        out << *d;
        return out.str();
    }
    if (const std::string* s = std::get_if<std::string>(&cell)) return jsonQuote(*s);
    return "null";
}

// Writes one workbook per spec, skips null cells, and marks only the active sheet as selected, so
// the workbook opens on that sheet.
const char* kWriteScript = R"(
import json, sys, xlwt
for spec in json.load(open(sys.argv[1], encoding='utf-8')):
    wb = xlwt.Workbook(encoding='utf-8')
    for i, sh in enumerate(spec['sheets']):
        ws = wb.add_sheet(sh['name'])
        for r, row in enumerate(sh['rows']):
            for c, v in enumerate(row):
                if v is not None:
                    ws.write(r, c, v)
    wb.active_sheet = spec['active']
    for i in range(len(spec['sheets'])):
        wb.get_sheet(i).selected = i == spec['active']
    wb.save(spec['path'])
)";

const char* kDumpScript = R"(
import sys
path = sys.argv[1]
def num(v):
    return 'n:' + (str(int(v)) if float(v) == int(v) else repr(v))
if path.endswith('.xlsx'):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):
        out = []
        for c in row:
            v = c.value
            out.append('-' if v is None else ('s:' + v if isinstance(v, str) else num(v)))
        print(' | '.join(out))
else:
    import xlrd
    ws = xlrd.open_workbook(path).sheet_by_index(0)
    for r in range(ws.nrows):
        out = []
        for c in range(ws.ncols):
            cell = ws.cell(r, c)
            if cell.ctype in (0, 6): out.append('-')
            elif cell.ctype == 1: out.append('s:' + cell.value)
            else: out.append(num(cell.value))
        print(' | '.join(out))
)";

}  // namespace

// Builds an array of row arrays; no rows gives "[]", and a row with no cells gives an empty inner
// array.
std::string jsonRows(const Rows& rows) {
    std::string json = "[";
    for (size_t r = 0; r < rows.size(); ++r) {
        json += (r ? ",[" : "[");
        for (size_t c = 0; c < rows[r].size(); ++c) json += (c ? "," : "") + jsonCell(rows[r][c]);
        json += "]";
    }
    return json + "]";
}

// One sheet named Sheet1, which is also the active sheet.
XlsFile xls(fs::path path, Rows rows) {
    return XlsFile{std::move(path), {XlsSheet{"Sheet1", std::move(rows)}}, 0};
}

// All files are written in one Python run from a single spec file. The temporary directory holds
// that spec only until the function returns. The ASSERT ends the calling test's step with Python's
// output when the script fails.
void writeXls(const std::vector<XlsFile>& files) {
    std::string json = "[";
    for (size_t i = 0; i < files.size(); ++i) {
        const XlsFile& f = files[i];
        json += (i ? "," : "");
        json += "{\"path\":" + jsonQuote(frame::pathToUtf8(f.path)) +
                ",\"active\":" + std::to_string(f.active) + ",\"sheets\":[";
        for (size_t s = 0; s < f.sheets.size(); ++s) {
            json += (s ? "," : "");
            json += "{\"name\":" + jsonQuote(f.sheets[s].name) +
                    ",\"rows\":" + jsonRows(f.sheets[s].rows) + "}";
        }
        json += "]}";
    }
    json += "]";
    TempDir dir;
    const fs::path spec = dir / "fixtures.json";
    std::ofstream(spec, std::ios::binary) << json;
    const PyResult r = runPython(kWriteScript, {spec.string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
}

// openpyxl's append writes each JSON row below the previous one, starting at the first row of the
// default sheet.
void writeXlsx(const fs::path& path, const Rows& rows) {
    TempDir dir;
    const fs::path spec = dir / "rows.json";
    std::ofstream(spec, std::ios::binary) << jsonRows(rows);
    const PyResult r = runPython(R"(
import json, sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
for row in json.load(open(sys.argv[1], encoding='utf-8')):
    ws.append(row)
wb.save(sys.argv[2])
)",
                                 {spec.string(), frame::pathToUtf8(path)});
    ASSERT_EQ(r.exitCode, 0) << r.out;
}

std::string dumpValues(const fs::path& file) {
    return check(kDumpScript, file);
}

ArchiveWindowTest::ArchiveWindowTest() {
    window.startUp();
}

// The label is resolved to a button first, and the press uses that button's real name. A missing
// button and a press that reports it did not run fail separately.
void ArchiveWindowTest::press(const std::string& button) {
    const frame::Button* b = window.findButton(button);
    ASSERT_NE(b, nullptr) << "no button " << button;
    ASSERT_TRUE(window.press(b->name)) << "button " << button << " did not run";
}

// The dialogs recorded during step 1 are cleared so each test sees only its own.
void ArchiveWindowTest::makeArchiveFolder() {
    press("1");
    ASSERT_TRUE(fs::is_directory(archiveFolder()));
    h.dialogs.clear();
}

fs::path ArchiveWindowTest::archiveFolder() const {
    return h.drive() / frame::pathFromUtf8("松林店 2024-05-03 门店商品档案数据处理");
}

fs::path ArchiveWindowTest::sub(const std::string& relative) const {
    return archiveFolder() / frame::pathFromUtf8(relative);
}

std::string ArchiveWindowTest::shown(const std::string& relative) const {
    return frame::displayPath(sub(relative));
}

fs::path ArchiveWindowTest::logFile() const {
    return sub("处理结果/Doruzivivurir运行日志结果.txt");
}

// Removes everything up to and including the first "] " from each line, the bracketed timestamp;
// lines without it are kept whole. from skips earlier lines, for example those logged at start-up.
std::vector<std::string> ArchiveWindowTest::logTexts(size_t from) const {
    std::vector<std::string> out;
    // runLog is reached through a non-const reference, hence the cast inside this const member.
    const auto& lines = const_cast<archive::ArchiveWindow&>(window).runLog().lines();
    for (size_t i = from; i < lines.size(); ++i) {
        const size_t close = lines[i].find("] ");
        out.push_back(close == std::string::npos ? lines[i] : lines[i].substr(close + 2));
    }
    return out;
}

// Matches whole lines after the timestamp is removed, not substrings.
bool ArchiveWindowTest::logged(const std::string& text) const {
    for (const std::string& t : logTexts())
        if (t == text) return true;
    return false;
}

}  // namespace tandorel::test
