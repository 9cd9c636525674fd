// Built-in number format ids read from files: the .xls and .xlsx readers share one table,
// so a cell under the same id shows the same text whichever format it came in.
#include <gtest/gtest.h>

#include "sheet/display.h"
#include "sheet/io.h"
#include "support/python.h"

namespace tandorel::sheet {
namespace {

using test::TempDir;

// xlwt and openpyxl both store these cells by built-in id alone, without a format record
// or numFmt element: id 14 (short date), 22 (date and time) and 4 (#,##0.00).
constexpr const char* kWriteBoth = R"(
import datetime, sys, xlwt, openpyxl
cells = [(datetime.datetime(2024, 5, 3), 'M/D/YY', 'mm-dd-yy'),
         (datetime.datetime(2024, 5, 3, 18, 5), 'M/D/YY h:mm', 'm/d/yy h:mm'),
         (1234.5, '#,##0.00', '#,##0.00')]
wb = xlwt.Workbook()
ws = wb.add_sheet('S')
ws.col(0).width = 256 * 20
for r, (v, xls_fmt, _) in enumerate(cells):
    ws.write(r, 0, v, xlwt.easyxf(num_format_str=xls_fmt))
wb.save(sys.argv[1])
wb = openpyxl.Workbook()
ws = wb.active
ws.column_dimensions['A'].width = 20
for r, (v, _, xlsx_fmt) in enumerate(cells):
    ws.cell(row=r + 1, column=1, value=v).number_format = xlsx_fmt
wb.save(sys.argv[2])
)";

TEST(BuiltinFormatIds, SameTextFromXlsAndXlsx) {
    TANDOREL_REQUIRE_PY("xlwt");
    TANDOREL_REQUIRE_PY("openpyxl");
    TempDir dir;
    const auto xls = dir / "ids.xls", xlsx = dir / "ids.xlsx";
    auto r = test::runPython(kWriteBoth, {xls.string(), xlsx.string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto fromXls = openWorkbook(xls);
    auto fromXlsx = openWorkbook(xlsx);
    const char* shown[] = {"2024/5/3", "2024/5/3 18:05", "1,234.50"};
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(displayText(fromXls->sheet(0), row, 1), shown[row - 1]) << "xls row " << row;
        EXPECT_EQ(displayText(fromXlsx->sheet(0), row, 1), shown[row - 1]) << "xlsx row " << row;
    }
}

}  // namespace
}  // namespace tandorel::sheet
