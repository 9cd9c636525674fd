#pragma once
// A fresh product archive window on a temporary drive D, with exports written by xlwt
// and outputs read back by xlrd / openpyxl.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "archive/archive_window.h"
#include "support/harness.h"

namespace tandorel::test {

// One cell of an export: empty, a number or a text.
using Cell = std::variant<std::monostate, double, std::string>;
using Rows = std::vector<std::vector<Cell>>;
using S = std::string;
inline const Cell _{};

struct XlsSheet {
    std::string name = "Sheet1";
    Rows rows;
};

// An .xls export: its sheets and the one shown when it opens.
struct XlsFile {
    std::filesystem::path path;
    std::vector<XlsSheet> sheets;
    int active = 0;
};
// A one-sheet export.
XlsFile xls(std::filesystem::path path, Rows rows);

// The rows as a JSON array of arrays (numbers, strings, null), for python fixtures.
std::string jsonRows(const Rows& rows);

// Writes every file with xlwt in one python run; fails the test when python does.
void writeXls(const std::vector<XlsFile>& files);
// Writes a one-sheet .xlsx workbook with openpyxl.
void writeXlsx(const std::filesystem::path& path, const Rows& rows);

// The sheet's values as xlrd reads an .xls or openpyxl an .xlsx: one line a row, cells
// "s:text", "n:number" or "-" (empty), separated by " | ".
std::string dumpValues(const std::filesystem::path& file);

class ArchiveWindowTest : public ::testing::Test {
protected:
    ArchiveWindowTest();

    // Presses a button by control name or step number.
    void press(const std::string& button);
    // Step 1 for the preset store; the archive folder then exists and the boxes are cleared.
    void makeArchiveFolder();

    std::filesystem::path archiveFolder() const;  // today's folder of 松林店
    std::filesystem::path sub(const std::string& relative) const;
    std::string shown(const std::string& relative) const;  // sub() as the texts show it
    std::filesystem::path logFile() const;
    // The log lines from `from` on, without their "[time] " stamps.
    std::vector<std::string> logTexts(size_t from = 0) const;
    bool logged(const std::string& text) const;

    Harness h;
    archive::ArchiveWindow window{h.session};
};

}  // namespace tandorel::test
