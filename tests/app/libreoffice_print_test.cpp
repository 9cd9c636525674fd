// The electronic shelf table of a 200-item store, as step 3 writes it, printed by us and
// by LibreOffice Calc. LibreOffice is optional (see the README): without soffice the test
// is skipped.
//
// LibreOffice is given the face we draw 宋体 with. Left to itself on this machine it takes
// a Japanese CJK face for the Chinese text and DejaVu Sans for the digits that column
// widths are counted in: it would then be comparing another font's layout, not ours.

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <fstream>
#include <sstream>

#include "app/sheet_renderer.h"
#include "sheet/font_metrics.h"
#include "sheet/io.h"
#include "sheet/ops.h"
#include "support/python.h"

namespace tandorel::app {
namespace {

namespace fs = std::filesystem;
using test::runCommand;

int pdfPages(const fs::path& pdf) {
    const auto r = runCommand("pdfinfo '" + pdf.string() + "' 2>&1");
    const auto at = r.out.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 6));
}

// Four shelves' stock-count exports of 50 items each, shaped like a store's: every code a
// distinct 13-digit barcode, names of brand, product and weight.
const char* kExports = R"(
import os, sys, xlwt
folder = sys.argv[1]
brands = ['康师傅', '统一', '农夫山泉', '娃哈哈', '伊利', '蒙牛', '百事', '可口可乐', '旺旺', '达利园']
goods = ['红烧牛肉面', '老坛酸菜面', '矿泉水', '冰红茶', '纯牛奶', '薯片', '饼干', '巧克力', '火腿肠']
units = ['个', '瓶', '袋', '盒', '包', '罐', '支', '箱']
header = ['序号', '位置', '货号', '品名', '规格', '单位', '系统库存', '初盘数量', '零售价', '备注']
for s, shelf in enumerate('ABCD'):
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet1')
    for c, h in enumerate(header):
        ws.write(0, c, h)
    for i in range(50):
        r = s * 50 + i
        w = 50 + r * 7 % 950
        row = [i + 1, shelf, '69%011d' % (r * 7919 % 10 ** 11),
               brands[r % 10] + goods[r // 10 % 9] + '%dg' % w, '%dg*%d' % (w, 1 + r % 24),
               units[r % 8], r * 13 % 400 - 20, None, r * 37 % 10000 / 100.0 + 0.5, None]
        for c, v in enumerate(row):
            if v is not None:
                ws.write(i + 1, c, v)
    wb.save(os.path.join(folder, '存货盘点单（%s货架）.xls' % shelf))
)";

// Sets every row of the first sheet to LibreOffice's optimal height and lists the
// heights (1/100 mm) of rows 1..lastRow, one "row height" line each.
const char* kOptimalHeightsMacro =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">
Sub OptimalHeights(inPath As String, outPath As String, lastRow As Long)
    Dim args(0) As New com.sun.star.beans.PropertyValue
    args(0).Name = &quot;Hidden&quot;
    args(0).Value = True
    doc = StarDesktop.loadComponentFromURL(ConvertToURL(inPath), &quot;_blank&quot;, 0, args())
    rows = doc.Sheets.getByIndex(0).getRows()
    rows.OptimalHeight = True
    f = FreeFile
    Open outPath For Output As #f
    For r = 0 To lastRow - 1
        Print #f, r + 1; &quot; &quot;; rows.getByIndex(r).Height
    Next r
    Close #f
    doc.close(True)
End Sub
</script:module>
)";

class LibreOffice {
public:
    explicit LibreOffice(const fs::path& dir) : m_dir(dir) {
        // 宋体 resolves to our face whatever language LibreOffice asks it for.
        std::ofstream(m_dir / "fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
               "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
               "<match target=\"pattern\"><test name=\"family\"><string>宋体</string></test>"
               "<edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>"
            << sheet::printFamily("宋体") << "</string></edit></match>\n</fontconfig>\n";
    }

    // Its PDF export of `file`, in the folder `out`.
    fs::path pdf(const fs::path& file, const fs::path& out) {
        EXPECT_EQ(run("--convert-to pdf --outdir '" + out.string() + "' '" + file.string() + "'"),
                  0);
        return out / (file.stem().string() + ".pdf");
    }

    // Its optimal heights in points of rows 1..lastRow of the first sheet.
    std::vector<double> optimalHeights(const fs::path& file, int lastRow) {
        // The profile exists after a first run, which would replace a library written
        // before it.
        if (!fs::exists(profile() / "user")) pdf(file, m_dir / "first-run");
        const fs::path basic = profile() / "user" / "basic" / "Standard";
        fs::create_directories(basic);
        std::ofstream(basic / "Module1.xba") << kOptimalHeightsMacro;
        const fs::path list = m_dir / "heights.txt";
        const std::string macro = "'macro:///Standard.Module1.OptimalHeights(\"" + file.string() +
                                  "\",\"" + list.string() + "\"," + std::to_string(lastRow) + ")'";
        EXPECT_EQ(run(macro), 0);
        std::vector<double> heights(static_cast<size_t>(lastRow) + 1, 0.0);
        std::ifstream in(list);
        int row = 0;
        double hmm = 0;
        while (in >> row >> hmm)
            if (row >= 1 && row <= lastRow) heights[static_cast<size_t>(row)] = hmm * 72 / 2540;
        return heights;
    }

private:
    fs::path profile() const { return m_dir / "profile"; }
    int run(const std::string& args) {
        const auto r = runCommand("FONTCONFIG_FILE='" + (m_dir / "fonts.conf").string() + "' " +
                                  test::sofficeHeadless(profile()) + " " + args + " 2>&1");
        EXPECT_EQ(r.exitCode, 0) << r.out;
        return r.exitCode;
    }
    fs::path m_dir;
};

TEST(LibreOfficePrint, ShelfTableOf200ItemsPrintsAsLibreOfficePrintsIt) {
    TANDOREL_SKIP_WITHOUT_SOFFICE();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        << "pdfinfo (poppler-utils) missing";
    TANDOREL_REQUIRE_PY("xlwt");
    test::TempDir dir;
    const fs::path drive = dir / "d";
    fs::create_directories(drive);
    const std::string cli = std::string("'") + TANDOREL_CLI + "' edt ";
    const std::string common =
        " --store 松林店 --drive-d '" + drive.string() + "' --now '2024-05-03 10:00:00' 2>&1";
    auto step1 = runCommand(cli + "1 --answer no" + common);
    ASSERT_EQ(step1.exitCode, 0) << step1.out;
    const fs::path store = drive / "松林店 2024-05-03 盘点";
    auto exports = test::runPython(kExports, {(store / "系统导出" / "存货盘点单").string()});
    ASSERT_EQ(exports.exitCode, 0) << exports.out;
    auto step3 = runCommand(cli + "3 --resume" + common);
    ASSERT_EQ(step3.exitCode, 0) << step3.out;
    // LibreOffice's macro call takes the path inside a URL: keep it plain.
    const fs::path table = dir / "shelf.xlsx";
    fs::copy_file(store / "处理结果" / "电子货架表.xlsx", table);

    const fs::path ours = dir / "ours.pdf";
    workbookToPdf(table, QString::fromStdString(ours.string()));
    LibreOffice lo(dir.path());
    const fs::path theirs = lo.pdf(table, dir / "lo");
    const int ourPages = pdfPages(ours);
    EXPECT_GE(ourPages, 2);
    EXPECT_EQ(ourPages, pdfPages(theirs));

    // Heights measured with the faces LibreOffice was given, against its optimal heights.
    // Only the data rows: LibreOffice sizes a row of unwrapped cells (the header) from the
    // Latin face alone, whatever script the text is in.
    const int lastRow = 202;
    const std::vector<double> optimal = lo.optimalHeights(table, lastRow);
    auto book = sheet::openWorkbook(table);
    sheet::Worksheet& ws = book->sheet(0);
    sheet::autoFitRows(ws, 3, lastRow, sheet::systemFonts());
    for (int r = 3; r <= lastRow; ++r)
        EXPECT_NEAR(*ws.rowInfo(r).height, optimal[static_cast<size_t>(r)], 1.0) << "row " << r;
}

}  // namespace
}  // namespace tandorel::app
