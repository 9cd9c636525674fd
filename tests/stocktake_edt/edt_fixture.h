#pragma once
// A fresh E店通 window on a temporary drive D, with exports written by xlwt and
// outputs read back by xlrd / openpyxl.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "stocktake_edt/edt_window.h"
#include "support/harness.h"

namespace tandorel::test {

// One cell of an export fixture: empty, a number or a text.
using FixtureCell = std::variant<std::monostate, double, std::string>;
using FixtureRows = std::vector<std::vector<FixtureCell>>;
using S = std::string;
inline const FixtureCell _{};  // an empty cell

struct FixtureFile {
    std::filesystem::path path;
    FixtureRows rows;
};

// Writes each file as an .xls workbook (first sheet "Sheet1") with xlwt, in one run.
// Fails the test when python does.
void writeXlsFixtures(const std::vector<FixtureFile>& files);

// The forms back offices save an "Excel export" in, each under the file's .xls name: a
// BIFF8 workbook (xlwt), a web page with one table (GB2312, texts marked "@"), an Excel
// 2003 XML spreadsheet. Steps must give the same outputs for each.
enum class ExportForm { Xls, Html, SpreadsheetXml };
std::string formName(ExportForm form);
void writeFixtures(const std::vector<FixtureFile>& files, ExportForm form);

class EdtWindowTest : public ::testing::Test {
protected:
    EdtWindowTest();

    // Presses a button of the window (by control name or step number).
    void press(const std::string& button);
    // Step 1 for the preset store with the shortcut declined; the folder then exists.
    void makeStoreFolder();

    std::filesystem::path storeFolder() const;                     // the folder step 1 makes today
    std::filesystem::path sub(const std::string& relative) const;  // under the store folder
    // A folder under the store folder as the messages show it, with its trailing separator.
    std::string shownFolder(const std::string& relative) const;
    const std::vector<std::string>& logLines() { return window.runLog().lines(); }
    // The log lines from `from` on, without their "[time] " stamps.
    std::vector<std::string> logTexts(size_t from = 0);
    bool logged(const std::string& text);

    Harness h;
    edt::EdtWindow window{h.session};
};

}  // namespace tandorel::test
