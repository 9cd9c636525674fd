/*
 * Turns in-memory fixture rows into files on disk and gives E店通 window tests their shared helpers.
 * writeFixtures serialises every file's path and rows to one JSON document in a temporary folder,
 * then runs a single embedded Python script that writes each file in the chosen export form;
 * writeXlsFixtures is the same call fixed to the xls form. EdtWindowTest starts the window,
 * presses buttons by name or step number, and runs step 1 to make the store folder. It locates
 * paths under that folder and reads the run log with the time stamps stripped.
 */
#include "edt_fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "frame/fs_util.h"
#include "sheet/io.h"

namespace tandorel::test {

namespace fs = std::filesystem;

namespace {

std::string jsonCell(const FixtureCell& cell) {
    if (std::holds_alternative<double>(cell)) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(cell));
        return buf;
    }
    if (std::holds_alternative<std::string>(cell)) return jsonQuote(std::get<std::string>(cell));
    return "null";
}

// argv[1] is the JSON spec path and argv[2] the form name, which picks one writer for every file.
// In the xml form, skipped empty cells still leave later cells in their own columns, because each
// cell carries its ss:Index.
const char* kWriteScript = R"(
import html, json, sys, xlwt
form = sys.argv[2]

def write_xls(spec):
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet1')
    for r, row in enumerate(spec['rows']):
        for c, v in enumerate(row):
            if v is not None:
                ws.write(r, c, v)
    wb.save(spec['path'])

# A back office's web-page export: GB2312 declared, texts marked as text for Excel.
def write_html(spec):
    out = ['<html><head><meta http-equiv="Content-Type" content="text/html; charset=gb2312">',
           '</head><body><table border="1">']
    for row in spec['rows']:
        cells = []
        for v in row:
            if v is None:
                cells.append('<td></td>')
            elif isinstance(v, str):
                cells.append('<td style="mso-number-format:\'\\@\'">' + html.escape(v) + '</td>')
            else:
                cells.append('<td>' + repr(v) + '</td>')
        out.append('<tr>' + ''.join(cells) + '</tr>')
    out.append('</table></body></html>')
    open(spec['path'], 'wb').write('\n'.join(out).encode('gb18030'))

def write_xml(spec):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"',
           ' xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">',
           '<Worksheet ss:Name="Sheet1"><Table>']
    for row in spec['rows']:
        cells = []
        for c, v in enumerate(row):
            if v is None:
                continue
            kind = 'String' if isinstance(v, str) else 'Number'
            text = html.escape(v) if isinstance(v, str) else repr(v)
            cells.append('<Cell ss:Index="%d"><Data ss:Type="%s">%s</Data></Cell>' % (c + 1, kind, text))
        out.append('<Row>' + ''.join(cells) + '</Row>')
    out.append('</Table></Worksheet></Workbook>')
    open(spec['path'], 'wb').write('\n'.join(out).encode('utf-8'))

write = {'xls': write_xls, 'html': write_html, 'xml': write_xml}[form]
for spec in json.load(open(sys.argv[1], encoding='utf-8')):
    write(spec)
)";

}  // namespace

std::string formName(ExportForm form) {
    switch (form) {
        case ExportForm::Xls:
            return "xls";
        case ExportForm::Html:
            return "html";
        case ExportForm::SpreadsheetXml:
            return "xml";
    }
    // Reached only by a value outside the three enumerators; it falls back to the xls writer.
    return "xls";
}

void writeXlsFixtures(const std::vector<FixtureFile>& files) {
    writeFixtures(files, ExportForm::Xls);
}

void writeFixtures(const std::vector<FixtureFile>& files, ExportForm form) {
    std::string json = "[";
    for (size_t i = 0; i < files.size(); ++i) {
        if (i) json += ",";
        // Paths are sent as UTF-8 so Chinese folder and file names reach Python intact; the result
        // has the form [{"path":…,"rows":[[…],…]},…].
        json += "{\"path\":" + jsonQuote(frame::pathToUtf8(files[i].path)) + ",\"rows\":[";
        for (size_t r = 0; r < files[i].rows.size(); ++r) {
            if (r) json += ",";
            json += "[";
            for (size_t c = 0; c < files[i].rows[r].size(); ++c) {
                if (c) json += ",";
                json += jsonCell(files[i].rows[r][c]);
            }
            json += "]";
        }
        json += "]}";
    }
    json += "]";
    // The temporary folder lives until this function returns, so the spec file exists for the
    // whole Python run.
    TempDir dir;
    const fs::path spec = dir / "fixtures.json";
    std::ofstream(spec, std::ios::binary) << json;
    const PyResult r = runPython(kWriteScript, {spec.string(), formName(form)});
    // A failed ASSERT here ends only this helper; the calling test goes on, with the failure
    // already recorded.
    ASSERT_EQ(r.exitCode, 0) << r.out;
}

EdtWindowTest::EdtWindowTest() {
    // Every test starts with a window that has already been started up.
    window.startUp();
}

void EdtWindowTest::press(const std::string& button) {
    // Looks the button up by control name or step number, then presses it by its control name; a
    // null result stops the helper before the press.
    const frame::Button* b = window.findButton(button);
    ASSERT_NE(b, nullptr) << "no button " << button;
    ASSERT_TRUE(window.press(b->name)) << "button " << button << " did not run";
}

void EdtWindowTest::makeStoreFolder() {
    // Queues a No for step 1's shortcut question before pressing, so the step runs without
    // waiting.
    h.dialogs.answer(frame::BoxAnswer::No);
    press("1");
    ASSERT_TRUE(fs::is_directory(storeFolder()));
    // Clears the recorded boxes, so that later checks of boxes().size() and last() count only the
    // test's own step.
    h.dialogs.clear();
}

fs::path EdtWindowTest::storeFolder() const {
    // The folder name is fixed, so it matches step 1's folder only while the session's date is
    // 2024-05-03, the date the review sheet titles also show.
    return h.drive() / frame::pathFromUtf8("松林店 2024-05-03 盘点");
}

fs::path EdtWindowTest::sub(const std::string& relative) const {
    return storeFolder() / frame::pathFromUtf8(relative);
}

std::string EdtWindowTest::shownFolder(const std::string& relative) const {
    return frame::displayPath(sub(relative)) + frame::nativeSeparator();
}

// Each line loses everything up to and including its first "] ", so "[t] 打开主工作簿成功" becomes
// "打开主工作簿成功"; a line without "] " is kept whole.
std::vector<std::string> EdtWindowTest::logTexts(size_t from) {
    std::vector<std::string> out;
    const auto& lines = logLines();
    for (size_t i = from; i < lines.size(); ++i) {
        const size_t close = lines[i].find("] ");
        out.push_back(close == std::string::npos ? lines[i] : lines[i].substr(close + 2));
    }
    return out;
}

bool EdtWindowTest::logged(const std::string& text) {
    // Needs an exact match against one whole entry, searched over the log from its first line.
    for (const std::string& t : logTexts())
        if (t == text) return true;
    return false;
}

}  // namespace tandorel::test
