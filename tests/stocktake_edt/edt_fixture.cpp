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

const char* kWriteScript = R"(
import json, sys, xlwt
for spec in json.load(open(sys.argv[1], encoding='utf-8')):
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet1')
    for r, row in enumerate(spec['rows']):
        for c, v in enumerate(row):
            if v is not None:
                ws.write(r, c, v)
    wb.save(spec['path'])
)";

}  // namespace

void writeXlsFixtures(const std::vector<FixtureFile>& files) {
    std::string json = "[";
    for (size_t i = 0; i < files.size(); ++i) {
        if (i) json += ",";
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
    TempDir dir;
    const fs::path spec = dir / "fixtures.json";
    std::ofstream(spec, std::ios::binary) << json;
    const PyResult r = runPython(kWriteScript, {spec.string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
}

EdtWindowTest::EdtWindowTest() {
    window.startUp();
}

void EdtWindowTest::press(const std::string& button) {
    const frame::Button* b = window.findButton(button);
    ASSERT_NE(b, nullptr) << "no button " << button;
    ASSERT_TRUE(window.press(b->name)) << "button " << button << " did not run";
}

void EdtWindowTest::makeStoreFolder() {
    h.dialogs.answer(frame::BoxAnswer::No);
    press("1");
    ASSERT_TRUE(fs::is_directory(storeFolder()));
    h.dialogs.clear();
}

fs::path EdtWindowTest::storeFolder() const {
    return h.drive() / frame::pathFromUtf8("松林店 2024-05-03 盘点");
}

fs::path EdtWindowTest::sub(const std::string& relative) const {
    return storeFolder() / frame::pathFromUtf8(relative);
}

std::string EdtWindowTest::shownFolder(const std::string& relative) const {
    return frame::displayPath(sub(relative)) + frame::nativeSeparator();
}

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
    for (const std::string& t : logTexts())
        if (t == text) return true;
    return false;
}

}  // namespace tandorel::test
