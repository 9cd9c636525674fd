// Review sheets and product tables printed to PDF through the Printer port, read back with
// poppler's pdfinfo and pdftotext.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "app/qt_printer.h"
#include "app/sheet_renderer.h"
#include "sheet/io.h"
#include "sheet/ops.h"
#include "support/python.h"
#include "support/review_page_setup.h"

namespace tandorel::app {
namespace {

QString run(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << tool.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Pdf {
    int pages = 0;
    QString pageSize;   // as pdfinfo prints it, e.g. "595.28 x 841.89 pts (A4)"
    QStringList texts;  // per page, blanks removed, Kangxi radicals folded
};

// Blanks are dropped: pdftotext spaces runs by their positions, not as they were drawn.
QString folded(const QString& s) {
    QString t = s;
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
}

// The CJK faces draw radicals and the ideographs they resemble with one glyph; text that
// extracts as radicals (⻚ for 页, ⽣ for 生) is not the text that was drawn.
bool hasRadicals(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) return true;
    return false;
}

std::optional<Pdf> readPdf(const std::filesystem::path& file) {
    const QString info = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString text = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (info.isEmpty() || text.isEmpty()) return std::nullopt;
    const QString path = QString::fromStdString(file.string());
    Pdf pdf;
    for (const QString& line : run(info, {path}).split('\n')) {
        if (line.startsWith(QStringLiteral("Pages:"))) pdf.pages = line.mid(6).trimmed().toInt();
        if (line.startsWith(QStringLiteral("Page size:"))) pdf.pageSize = line.mid(10).trimmed();
    }
    for (int i = 1; i <= pdf.pages; ++i)
        pdf.texts << folded(
            run(text, {QStringLiteral("-f"), QString::number(i), QStringLiteral("-l"),
                       QString::number(i), path, QStringLiteral("-")}));
    return pdf;
}

bool has(const QString& page, const std::string& utf8) {
    return page.contains(folded(QString::fromUtf8(utf8.c_str())));
}

// poppler-utils comes with the bootstrap: without it the check fails, never skips.
#define REQUIRE_PDF(pdf) ASSERT_TRUE(pdf) << "pdfinfo/pdftotext (poppler-utils) missing"

// The first-count review sheet as step 4 leaves it: title merged over A:L, orange
// header, banded data rows in 宋体 12 with wrapping and fitted heights, thin borders,
// A4 portrait one page wide with the title rows repeated.
std::unique_ptr<sheet::Workbook> reviewSheet(int rows) {
    using namespace sheet;
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    const char* headers[] = {"序号",     "货架号",   "品名",         "货号",
                             "规格",     "单位",     "系统库存",     "实盘数量",
                             "差异数量", "预盘仓库", "复盘卖场数量", "备注"};
    const double widths[] = {5, 10, 12.3, 15, 22, 5, 8, 8, 8, 8, 12, 22};
    // Built as the step builds it: header in row 1, then a title row inserted above.
    const int last = rows + 1;
    for (int c = 1; c <= 12; ++c) {
        ws.setColumnWidth(c, widths[c - 1]);
        ws.setText(1, c, headers[c - 1]);
    }
    for (int r = 2; r <= last; ++r) {
        const int i = r - 1;
        ws.setNumber(r, 1, i);
        ws.setText(r, 2, "A" + std::to_string(i % 9) + "货架");
        ws.setText(r, 3, "农夫山泉饮用天然水");
        ws.setText(r, 4, std::to_string(6901234500000LL + i));
        ws.setText(r, 5, "550ml*24瓶");
        ws.setText(r, 6, "箱");
        ws.setNumber(r, 9, i % 3 - 1);
        ws.setText(r, 12, "核对" + std::to_string(i) + "号");
    }
    Border thin{BorderStyle::Thin};
    setBorders(ws, Range{1, 1, last, 12}, thin, kAllBorders);
    setFont(ws, Range{1, 1, last, 12}, {.name = "宋体", .size = 12.0});
    setAlignment(ws, Range{1, 1, last, 12}, HAlign::Center, VAlign::Center);
    setWrap(ws, Range{1, 1, last, 12}, true);
    setFill(ws, Range{1, 1, 1, 12}, Fill::solidColor(0xFFA500));
    for (int r = 2; r <= last; r += 2) setFill(ws, Range{r, 1, r, 12}, Fill::solidColor(0xADD8E6));
    autoFitRows(ws, 1, last);
    insertRows(ws, 1);
    mergeCells(ws, Range{1, 1, 1, 12});
    ws.setText(1, 1, "松林店 2024-05-03 10:30 生成盘点表（初盘）复查表");
    setFont(ws, Range{1, 1, 1, 1}, {.size = 16.0, .bold = true});
    setFill(ws, Range{1, 1, 1, 12}, Fill::solidColor(0xCCCCCC));
    ws.setRowHeight(1, 30);
    test::setReviewPageSetup(ws.pageSetup, "2024-05-03");
    return book;
}

TEST(SheetPdf, ReviewSheetRepeatsTitlesAndNumbersItsPages) {
    test::TempDir dir;
    auto book = reviewSheet(150);
    const auto xls = dir / "1、店铺初盘-复查打印表.xls";
    sheet::saveWorkbook(*book, xls, sheet::FileFormat::Xls);
    const auto pdfPath = dir / "review.pdf";
    QtPrinter(QString::fromStdString(pdfPath.string())).printWorkbook(xls);

    auto pdf = readPdf(pdfPath);
    REQUIRE_PDF(pdf);
    EXPECT_TRUE(pdf->pageSize.contains(QStringLiteral("(A4)"))) << pdf->pageSize.toStdString();
    EXPECT_TRUE(pdf->pageSize.startsWith(QStringLiteral("595"))) << "portrait";
    ASSERT_GE(pdf->pages, 2);
    const std::string of = "页共" + std::to_string(pdf->pages) + "页";
    for (int i = 0; i < pdf->pages; ++i) {
        const QString& page = pdf->texts[i];
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_FALSE(hasRadicals(page)) << page.toStdString();
        EXPECT_TRUE(has(page, "松林店2024-05-0310:30生成盘点表（初盘）复查表"));
        for (const char* h : {"货架号", "复盘卖场数量", "备注"}) EXPECT_TRUE(has(page, h)) << h;
        EXPECT_TRUE(has(page, "第" + std::to_string(i + 1) + of));
        EXPECT_TRUE(has(page, "复查人:"));
        EXPECT_TRUE(has(page, "日期:2024-05-03"));
    }
    // Every row prints whole, its last column included, and on one page only.
    for (int i = 1; i <= 150; ++i) {
        const std::string note = "核对" + std::to_string(i) + "号";
        const std::string code = std::to_string(6901234500000LL + i);
        int pagesWithRow = 0;
        for (const QString& page : pdf->texts)
            if (has(page, code)) {
                ++pagesWithRow;
                EXPECT_TRUE(has(page, note)) << note;
            }
        EXPECT_EQ(pagesWithRow, 1) << code;
    }
}

TEST(SheetPdf, LandscapeProductTableFitsOnePageWide) {
    using namespace sheet;
    test::TempDir dir;
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    const double widths[] = {5, 10, 15, 24, 12, 10, 5, 8, 8, 10, 6, 6, 6, 24, 8, 24, 10, 15};
    for (int c = 1; c <= 18; ++c) {
        ws.setColumnWidth(c, widths[c - 1]);
        ws.setText(2, c, "列" + std::to_string(c));
    }
    for (int r = 3; r <= 200; ++r)
        for (int c = 1; c <= 18; ++c)
            ws.setText(r, c, "值" + std::to_string(r) + "-" + std::to_string(c));
    ws.setText(1, 1, "松林店 2024-05-03 所有在售商品档案信息表格打印");
    mergeCells(ws, Range{1, 1, 1, 18});
    PageSetup& ps = ws.pageSetup;
    ps.orientation = Orientation::Landscape;
    ps.fitToPage = true;
    ps.fitWidth = 1;
    ps.fitHeight = 0;
    ps.marginLeft = ps.marginRight = ps.marginTop = ps.marginHeader = 0;
    ps.marginBottom = 14.17 / 72;
    ps.marginFooter = 5.67 / 72;
    ps.printTitleRows = std::make_pair(2, 2);
    ps.printArea = Range{1, 1, 200, 18};
    ps.footer = composeHeaderFooter(
        {"复查人：               ", "第 &P 页，共 &N 页", "日期时间：2024-05-03 10:30"});
    const auto file = dir / "松林店所有在售商品档案资料.xlsx";
    saveWorkbook(*book, file, FileFormat::Xlsx);
    const auto pdfPath = dir / "table.pdf";
    workbookToPdf(file, QString::fromStdString(pdfPath.string()));

    auto pdf = readPdf(pdfPath);
    REQUIRE_PDF(pdf);
    EXPECT_TRUE(pdf->pageSize.startsWith(QStringLiteral("842 x 595")))
        << pdf->pageSize.toStdString();
    ASSERT_GE(pdf->pages, 2);
    for (int i = 0; i < pdf->pages; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_TRUE(has(pdf->texts[i], "列1"));
        EXPECT_TRUE(has(pdf->texts[i], "列18"));
        EXPECT_TRUE(has(pdf->texts[i], "第" + std::to_string(i + 1) + "页，共" +
                                           std::to_string(pdf->pages) + "页"));
    }
    EXPECT_TRUE(has(pdf->texts[0], "所有在售商品档案信息表格打印"));
    EXPECT_FALSE(has(pdf->texts[1], "所有在售商品档案信息表格打印")) << "row 1 is no title row";
    for (int r = 3; r <= 200; ++r) {
        bool found = false;
        for (const QString& page : pdf->texts)
            found = found || has(page, "值" + std::to_string(r) + "-18");
        EXPECT_TRUE(found) << "row " << r << " cut at the right edge";
    }
}

TEST(SheetPdf, FailuresAreReportedAndLeaveNoFile) {
    test::TempDir dir;
    const auto pdfPath = dir / "out.pdf";
    QtPrinter printer(QString::fromStdString(pdfPath.string()));
    EXPECT_THROW(printer.printWorkbook(dir / "missing.xls"), frame::PortError);

    auto book = sheet::Workbook::create();
    const auto empty = dir / "empty.xlsx";
    sheet::saveWorkbook(*book, empty, sheet::FileFormat::Xlsx);
    EXPECT_THROW(workbookToPdf(empty, QString::fromStdString(pdfPath.string())), frame::PortError);
    EXPECT_THROW(workbookToPdf(empty, QString::fromStdString(pdfPath.string()), "没有"),
                 frame::PortError);
    EXPECT_FALSE(std::filesystem::exists(pdfPath));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf.part"));
}

TEST(SheetPdf, WithoutAPrinterTheUserMayChooseAPdf) {
    // Whatever printers this machine has, the printer under test sees none.
    const QtPrinter::DefaultPrinter none = [] { return QString(); };
    test::TempDir dir;
    auto book = reviewSheet(5);
    const auto xls = dir / "3、店铺复盘后与初盘有差异-异常打印表.xls";
    sheet::saveWorkbook(*book, xls, sheet::FileFormat::Xls);

    QString offered;
    const auto chosen = dir / "chosen.pdf";
    QtPrinter savesPdf(
        {},
        [&](const QString& suggested) {
            offered = suggested;
            return QString::fromStdString(chosen.string());
        },
        none);
    savesPdf.printWorkbook(xls);
    EXPECT_TRUE(offered.endsWith(QString::fromUtf8("异常打印表.pdf"))) << offered.toStdString();
    auto pdf = readPdf(chosen);
    REQUIRE_PDF(pdf);
    EXPECT_EQ(pdf->pages, 1);

    // Declining, or no way to ask at all, is a failure the step reports.
    QtPrinter declines(
        {}, [](const QString&) { return QString(); }, none);
    EXPECT_THROW(declines.printWorkbook(xls), frame::PortError);
    EXPECT_THROW(QtPrinter({}, {}, none).printText("使用说明"), frame::PortError);
}

}  // namespace
}  // namespace tandorel::app
