#pragma once
// What the tests of the review sheets share: a shelf table written by openpyxl and an
// independent reading of a printed sheet (xlrd for cells and styles, the raw BIFF
// records through olefile for the page setup xlrd does not read).

#include <filesystem>
#include <string>

#include "edt_fixture.h"

namespace tandorel::test {

// The step tests of the review sheets: the shelf table and the warehouse summary they
// look items up in.
class ReviewStepTest : public EdtWindowTest {
protected:
    std::filesystem::path shelfTable() { return sub("处理结果/电子货架表.xlsx"); }
    std::filesystem::path summary() { return sub("处理结果/预盘单仓库总和/预盘单仓库总和.xls"); }
};

// Writes rows as an .xlsx shelf table (sheet "Sheet1") through xlwt and openpyxl.
void writeXlsxFixture(const std::filesystem::path& file, const FixtureRows& rows);

// A dump of the first sheet of an .xls review sheet, one fact per line:
//   merged [...]
//   <row> <cell> ...                  s:text n:number -:empty
//   fill <row> <colour or -> ...      per column, runs written colour*count
//   title / header / data / borders / formats / widths
//   footer, margins, setup (paper portrait fit-width fit-height fit-flag hcenter), names
std::string dumpReviewSheet(const std::filesystem::path& file);

}  // namespace tandorel::test
