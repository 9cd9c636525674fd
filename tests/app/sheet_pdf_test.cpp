// Review sheets and product tables printed to PDF through the Printer port, read back with
// poppler's pdfinfo and pdftotext.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <map>

#include "app/qt_printer.h"
#include "app/sheet_renderer.h"
#include "sheet/display.h"
#include "sheet/font_metrics.h"
#include "sheet/io.h"
#include "sheet/ops.h"
#include "support/python.h"
#include "support/review_page_setup.h"

namespace tandorel::app {
namespace {

// Waits up to 60 s; a timeout is recorded as a non-fatal failure, yet whatever standard output was
// read so far is still returned. Standard error is not collected.
QString run(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << tool.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Filled by readPdf. `texts` is indexed from 0, while pdftotext is asked for pages from 1.
struct Pdf {
    int pages = 0;
    QString pageSize;   // as pdfinfo prints it, e.g. "595.28 x 841.89 pts (A4)"
    QStringList texts;  // per page, blanks removed, Kangxi radicals folded
};

// Blanks are dropped: pdftotext spaces runs by their positions, not as they were drawn.
QString folded(const QString& s) {
    QString t = s;
    // `\s` also matches line breaks, so a cell's text that pdftotext split over two lines still
    // matches as one run in has().
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
}

// The CJK faces draw radicals and the ideographs they resemble with one glyph; text that
// extracts as radicals (⻚ for 页, ⽣ for 生) is not the text that was drawn.
bool hasRadicals(const QString& s) {
    // 0x2E80..0x2FDF spans the CJK Radicals Supplement and Kangxi Radicals blocks, the code points
    // the faces' shared glyphs are named by.
    for (QChar c : s)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) return true;
    return false;
}

// Returns nullopt when either tool is not on PATH, which REQUIRE_PDF turns into a fatal failure
// rather than a skip.
std::optional<Pdf> readPdf(const std::filesystem::path& file) {
    const QString info = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString text = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (info.isEmpty() || text.isEmpty()) return std::nullopt;
    const QString path = QString::fromStdString(file.string());
    Pdf pdf;
    for (const QString& line : run(info, {path}).split('\n')) {
        // mid(6) drops the six characters of "Pages:" and mid(10) the ten of "Page size:", so only
        // the value remains to trim.
        if (line.startsWith(QStringLiteral("Pages:"))) pdf.pages = line.mid(6).trimmed().toInt();
        if (line.startsWith(QStringLiteral("Page size:"))) pdf.pageSize = line.mid(10).trimmed();
    }
    // One pdftotext run per page ("-f i -l i"), writing to stdout ("-"), so texts[i - 1] holds
    // page i alone.
    for (int i = 1; i <= pdf.pages; ++i)
        pdf.texts << folded(
            run(text, {QStringLiteral("-f"), QString::number(i), QStringLiteral("-l"),
                       QString::number(i), path, QStringLiteral("-")}));
    return pdf;
}

// A word of the text layer with its box, in points from the page's top-left corner.
struct Word {
    int page = 0;  // from 0
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    QString text;
    double midX() const { return (x0 + x1) / 2; }
    double midY() const { return (y0 + y1) / 2; }
};

// A single `pdftotext -bbox` pass. The alternation matches either the opening of a page or a word,
// so words are counted onto pages in document order. Text is kept as pdftotext wrote it, XML
// entities included.
std::vector<Word> words(const std::filesystem::path& pdf) {
    const QString html =
        run(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
            {QStringLiteral("-bbox"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> out;
    // Starts at -1 so that the first "<page " makes it 0.
    int page = -1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        out.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                       m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5)});
    }
    return out;
}

// Both the page and the needle are folded, so blanks never decide a match. The needle is read as a
// C string, ending at its first NUL byte.
bool has(const QString& page, const std::string& utf8) {
    return page.contains(folded(QString::fromUtf8(utf8.c_str())));
}

// poppler-utils comes with the bootstrap: without it the check fails, never skips.
// pdftotext boxes a word from its font's ascent to its descent as the PDF gives them,
// which in the CJK faces reach far past the glyphs. Their glyphs stand in the
// ideographic em box, 0.88 em above the baseline to 0.12 below: the box drawn on.
struct GlyphBoxes {
    // Stay 0 when the file shows no readable /Ascent and /Descent pair.
    double ascent = 0, descent = 0;  // the largest of the file's fonts, in em

    explicit GlyphBoxes(const std::filesystem::path& pdf) {
        QFile file(QString::fromStdString(pdf.string()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Latin-1 maps each byte to one character, so the regex can scan the binary file without
        // decoding errors. Only font descriptors stored uncompressed are found.
        const QString bytes = QString::fromLatin1(file.readAll());
        static const QRegularExpression metrics(
            QStringLiteral(R"(/Ascent\s+(-?[\d.]+)\s*/Descent\s+(-?[\d.]+))"));
        for (auto it = metrics.globalMatch(bytes); it.hasNext();) {
            const auto m = it.next();
            // PDF font metrics are in thousandths of an em. Descent is negative in the file, hence
            // the negation.
            ascent = std::max(ascent, m.captured(1).toDouble() / 1000);
            descent = std::max(descent, -m.captured(2).toDouble() / 1000);
        }
    }
    // The em box of a word pdftotext boxed from `y0` to `y1`.
    std::pair<double, double> em(double y0, double y1) const {
        // The font size is the box height over the font's full extent. For example, with ascent
        // 1.1 and descent 0.3, a box from 10 to 24 gives size 10 and baseline 21, so the em box
        // runs from 12.2 to 22.2.
        const double size = (y1 - y0) / (ascent + descent);
        const double baseline = y0 + ascent * size;
        return {baseline - 0.88 * size, baseline + 0.12 * size};
    }
};

// A fatal assertion: the test stops at once, because the checks after it dereference the optional.
#define REQUIRE_PDF(pdf) ASSERT_TRUE(pdf) << "pdfinfo/pdftotext (poppler-utils) missing"

// Item names as the back office holds them: Chinese with Latin brands, sizes and counts.
const char* const kNames[] = {"康师傅红烧牛肉面",
                              "Coca-Cola可口可乐330ml",
                              "农夫山泉饮用天然水550ml",
                              "乐事薯片(原味)70g",
                              "Oreo奥利奥夹心饼干",
                              "红牛维生素功能饮料250ml",
                              "M&M's牛奶巧克力豆",
                              "雀巢Nescafe咖啡1+2原味",
                              "百事可乐Pepsi 2L",
                              "旺仔QQ糖",
                              "德芙Dove丝滑牛奶巧克力",
                              "Kleenex舒洁抽纸3层",
                              "三只松鼠每日坚果",
                              "维达Vinda卷纸",
                              "伊利纯牛奶250ml*24",
                              "Lipton立顿红茶包",
                              "好丽友Orion派",
                              "士力架Snickers花生夹心",
                              "AD钙奶",
                              "统一老坛酸菜牛肉面"};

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
    // Column widths in the sheet's own width units, one per header, A to L.
    const double widths[] = {5, 10, 12.3, 15, 22, 5, 8, 8, 8, 8, 12, 22};
    // Built as the step builds it: header in row 1, then a title row inserted above.
    const int last = rows + 1;
    for (int c = 1; c <= 12; ++c) {
        ws.setColumnWidth(c, widths[c - 1]);
        ws.setText(1, c, headers[c - 1]);
    }
    for (int r = 2; r <= last; ++r) {
        // `i` counts data rows from 1. The shelf name cycles A0..A8 and the item name cycles
        // kNames, so i = 20 takes kNames[0].
        const int i = r - 1;
        ws.setNumber(r, 1, i);
        ws.setText(r, 2, "A" + std::to_string(i % 9) + "货架");
        ws.setText(r, 3, kNames[i % 20]);
        // 6901234500000 + i stays thirteen digits for every row count used here, and it is unique
        // per row, so it identifies the row in the printed text.
        ws.setText(r, 4, std::to_string(6901234500000LL + i));
        ws.setText(r, 5, "550ml*24瓶");
        ws.setText(r, 6, "箱");
        // Cycles 0, 1, -1 for i = 1, 2, 3.
        ws.setNumber(r, 9, i % 3 - 1);
        ws.setText(r, 12, "核对" + std::to_string(i) + "号");
    }
    Border thin{BorderStyle::Thin};
    setBorders(ws, Range{1, 1, last, 12}, thin, kAllBorders);
    setFont(ws, Range{1, 1, last, 12}, {.name = "宋体", .size = 12.0});
    setAlignment(ws, Range{1, 1, last, 12}, HAlign::Center, VAlign::Center);
    setWrap(ws, Range{1, 1, last, 12}, true);
    setFill(ws, Range{1, 1, 1, 12}, Fill::solidColor(0xFFA500));
    // Bands every second row from the first data row, counted before the title row is inserted.
    for (int r = 2; r <= last; r += 2) setFill(ws, Range{r, 1, r, 12}, Fill::solidColor(0xADD8E6));
    // Heights are fitted before the title row exists, so only header and data rows get fitted
    // heights. The title's 30 pt is set by hand afterwards.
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
    // Printing goes through the saved .xls, so what reaches paper is what the file format keeps.
    sheet::saveWorkbook(*book, xls, sheet::FileFormat::Xls);
    const auto pdfPath = dir / "review.pdf";
    QtPrinter(QString::fromStdString(pdfPath.string())).printWorkbook(xls);

    auto pdf = readPdf(pdfPath);
    REQUIRE_PDF(pdf);
    EXPECT_TRUE(pdf->pageSize.contains(QStringLiteral("(A4)"))) << pdf->pageSize.toStdString();
    // A4's width of 595.28 pt printed first means portrait.
    EXPECT_TRUE(pdf->pageSize.startsWith(QStringLiteral("595"))) << "portrait";
    ASSERT_GE(pdf->pages, 2);
    // With blanks folded away, page i of N must read "第i页共N页".
    const std::string of = "页共" + std::to_string(pdf->pages) + "页";
    for (int i = 0; i < pdf->pages; ++i) {
        const QString& page = pdf->texts[i];
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_FALSE(hasRadicals(page)) << page.toStdString();
        // The title is written without its blanks, because page texts are folded.
        EXPECT_TRUE(has(page, "松林店2024-05-0310:30生成盘点表（初盘）复查表"));
        for (const char* h : {"货架号", "复盘卖场数量", "备注"}) EXPECT_TRUE(has(page, h)) << h;
        EXPECT_TRUE(has(page, "第" + std::to_string(i + 1) + of));
        EXPECT_TRUE(has(page, "复查人:"));
        EXPECT_TRUE(has(page, "日期:2024-05-03"));
    }
    // Every row prints whole, its last column included, and on one page only.
    for (int i = 1; i <= 150; ++i) {
        // The note is in column L, the last column. Finding it on the page that holds the row's
        // code shows that the row is not cut at the right edge.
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

// What fits one line where the rows were fitted prints on one line, inside its row: each
// 13-digit code whole, no line running into the next row or below the table.
TEST(SheetPdf, EveryRowOfALongReviewSheetPrintsInsideItsRow) {
    test::TempDir dir;
    const int rows = 2000;
    auto book = reviewSheet(rows);
    const auto xls = dir / "1、店铺初盘-复查打印表.xls";
    sheet::saveWorkbook(*book, xls, sheet::FileFormat::Xls);
    const auto pdfPath = dir / "review.pdf";
    const frame::PrintOutcome outcome =
        QtPrinter(QString::fromStdString(pdfPath.string())).printWorkbook(xls);
    EXPECT_EQ(outcome.kind, frame::PrintOutcome::Kind::SavedAsPdf);

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) missing";
    // `-layout` keeps characters together by their position on the page, so a code broken over two
    // printed lines does not match as one run.
    const QString layoutText = run(
        pdftotext,
        {QStringLiteral("-layout"), QString::fromStdString(pdfPath.string()), QStringLiteral("-")});
    int whole = 0;
    for (int i = 1; i <= rows; ++i) {
        const QString code = QString::number(6901234500000LL + i);
        // The lookarounds stop a code from matching inside a longer run of digits.
        if (layoutText.contains(
                QRegularExpression(QStringLiteral("(?<!\\d)") + code + QStringLiteral("(?!\\d)"))))
            ++whole;
        else
            ADD_FAILURE() << "code " << code.toStdString() << " not on one line";
        // Stops after more than five misses to limit the output; `whole` then falls short and the
        // check below fails.
        if (i - whole > 5) break;
    }
    EXPECT_EQ(whole, rows);

    // The layout computed from the saved file gives the row positions in points that the printed
    // words are compared against.
    const SheetDocument doc(xls);
    const sheet::PageLayout& layout = doc.layout();
    std::vector<Word> found = words(pdfPath);
    const GlyphBoxes glyphs(pdfPath);
    // Proves the font descriptors were found. With ascent and descent both 0, em() would divide by
    // zero.
    ASSERT_GT(glyphs.ascent, 1) << "the CJK faces' ascent";
    // From here on, each word's vertical extent is the em box, not pdftotext's ascent-to-descent
    // box.
    for (Word& w : found) std::tie(w.y0, w.y1) = glyphs.em(w.y0, w.y1);
    ASSERT_EQ(static_cast<size_t>(doc.pageCount()), layout.pages.size());
    // Below the last row's bottom margin only the footer prints.
    const double footerZone = layout.paperHeight - layout.marginBottom;
    std::map<std::pair<int, int>, std::pair<double, double>> inked;  // (page, row) -> y range
    int outside = 0;
    for (const Word& w : found) {
        ASSERT_LT(static_cast<size_t>(w.page), layout.pages.size());
        if (w.midY() > footerZone) continue;
        const sheet::Page& page = layout.pages[static_cast<size_t>(w.page)];
        const sheet::PageRow* row = nullptr;
        for (const sheet::PageRow& r : page.rows)
            if (w.midY() >= r.y && w.midY() <= r.y + r.height) row = &r;
        // A word fails when no row holds its midpoint, or when its em box crosses either edge of
        // the row that does.
        if (!row || w.y0 < row->y || w.y1 > row->y + row->height) {
            // Only the first five are reported; `outside` still counts all of them.
            if (++outside <= 5)
                ADD_FAILURE() << "page " << w.page + 1 << ": \"" << w.text.toStdString()
                              << "\" at y " << w.y0 << "-" << w.y1 << " outside its row "
                              << (row ? row->y : -1) << "+" << (row ? row->height : -1) << " scale "
                              << layout.scale;
            continue;
        }
        // Merges every word of one printed row into a single y range, keyed by page and then sheet
        // row.
        auto [it, fresh] = inked.try_emplace({w.page, row->row}, w.y0, w.y1);
        if (!fresh) {
            it->second.first = std::min(it->second.first, w.y0);
            it->second.second = std::max(it->second.second, w.y1);
        }
    }
    EXPECT_EQ(outside, 0);
    // Lines of neighbouring rows never overlap.
    for (auto it = inked.begin(); it != inked.end(); ++it) {
        const auto next = std::next(it);
        if (next == inked.end() || next->first.first != it->first.first) continue;
        EXPECT_LE(it->second.second, next->second.first)
            << "page " << it->first.first + 1 << " rows " << it->first.second << " and "
            << next->first.second;
    }
    // Repeated title and header rows add entries beyond one per data row, so this is a lower
    // bound.
    EXPECT_GE(inked.size(), static_cast<size_t>(rows));
}

// A name wraps in print where the row fitting broke it: the same characters on each line.
TEST(SheetPdf, MixedNamesWrapWhereTheRowsWereFittedToWrap) {
    test::TempDir dir;
    auto book = reviewSheet(20);
    const auto xls = dir / "names.xls";
    sheet::saveWorkbook(*book, xls, sheet::FileFormat::Xls);
    const auto pdfPath = dir / "names.pdf";
    workbookToPdf(xls, QString::fromStdString(pdfPath.string()));

    const SheetDocument doc(xls);
    const sheet::Worksheet& ws = doc.worksheet();
    ASSERT_EQ(doc.pageCount(), 1);
    const sheet::Page& page = doc.layout().pages[0];
    const sheet::PageColumn& name = page.columns[2];  // C
    // The room for text inside column C's width. wrapText at this room with the cell's font gives
    // the lines the print is expected to show.
    const double room =
        sheet::CellGeometry(ws.workbook(), sheet::desktopFonts()).textRoom(*ws.columnWidth(3));
    const std::vector<Word> found = words(pdfPath);
    int wrapped = 0;
    for (const sheet::PageRow& row : page.rows) {
        // Rows 1 and 2 are the title and the header once the title row is inserted.
        if (row.row < 3) continue;
        const std::string text = sheet::displayText(ws, row.row, 3);
        std::vector<std::string> expected =
            sheet::wrapText(sheet::desktopFonts(), ws.style(row.row, 3).font, text, room);
        if (expected.size() > 1) ++wrapped;
        // The cell's words by line, left to right.
        std::map<long, std::vector<const Word*>> lines;
        // A word belongs to the cell when its midpoint lies within column C and within the row's
        // span.
        for (const Word& w : found)
            if (w.midX() > name.x && w.midX() < name.x + name.width && w.midY() > row.y &&
                w.midY() < row.y + row.height)
                lines[std::lround(w.y1 * 2)].push_back(&w);
        std::vector<std::string> printed;
        for (auto& [y, line] : lines) {
            std::sort(line.begin(), line.end(),
                      [](const Word* a, const Word* b) { return a->x0 < b->x0; });
            QString joined;
            for (const Word* w : line) joined += w->text;
            // NFKC folds the radicals. pdftotext's -bbox output escapes & and ', which names such
            // as M&M's contain, so these two entities are undone here.
            printed.push_back(folded(joined)
                                  .normalized(QString::NormalizationForm_KC)
                                  .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                                  .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
                                  .toStdString());
        }
        // The expected lines are folded too, so only the characters of each line are compared.
        for (std::string& e : expected) e = folded(QString::fromStdString(e)).toStdString();
        EXPECT_EQ(printed, expected) << "row " << row.row << ": " << text;
    }
    // Without enough wrapped names, the comparison would cover single-line cells alone.
    EXPECT_GE(wrapped, 10) << "most names wrap in column C";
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
    // One page wide; a fitHeight of 0 sets no limit on the number of pages down.
    ps.fitToPage = true;
    ps.fitWidth = 1;
    ps.fitHeight = 0;
    ps.marginLeft = ps.marginRight = ps.marginTop = ps.marginHeader = 0;
    // The points are divided by 72, so the field holds inches: 14.17 pt is 0.5 cm, and 5.67 pt
    // below is 0.2 cm.
    ps.marginBottom = 14.17 / 72;
    ps.marginFooter = 5.67 / 72;
    // Only the header row repeats, so the merged title in row 1 prints on the first page alone, as
    // checked further down.
    ps.printTitleRows = std::make_pair(2, 2);
    ps.printArea = Range{1, 1, 200, 18};
    // Three sections with &P for the page number and &N for the page count. Once blanks are
    // folded, page 1 of 3 reads "第1页，共3页".
    ps.footer = composeHeaderFooter(
        {"复查人：               ", "第 &P 页，共 &N 页", "日期时间：2024-05-03 10:30"});
    const auto file = dir / "松林店所有在售商品档案资料.xlsx";
    saveWorkbook(*book, file, FileFormat::Xlsx);
    const auto pdfPath = dir / "table.pdf";
    workbookToPdf(file, QString::fromStdString(pdfPath.string()));

    auto pdf = readPdf(pdfPath);
    REQUIRE_PDF(pdf);
    // Width before height: landscape A4.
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
    // A workbook file that does not exist fails with PortError.
    EXPECT_THROW(printer.printWorkbook(dir / "missing.xls"), frame::PortError);

    auto book = sheet::Workbook::create();
    const auto empty = dir / "empty.xlsx";
    // A workbook with nothing written to it is saved and then refused, both with and without the
    // extra argument.
    sheet::saveWorkbook(*book, empty, sheet::FileFormat::Xlsx);
    EXPECT_THROW(workbookToPdf(empty, QString::fromStdString(pdfPath.string())), frame::PortError);
    EXPECT_THROW(workbookToPdf(empty, QString::fromStdString(pdfPath.string()), "没有"),
                 frame::PortError);
    // None of the failures leaves the output or its ".part" file behind.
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
    // No output path is given. The callback records the suggested name and answers with the path
    // to write.
    QtPrinter savesPdf(
        {},
        [&](const QString& suggested) {
            offered = suggested;
            return QString::fromStdString(chosen.string());
        },
        none);
    const frame::PrintOutcome outcome = savesPdf.printWorkbook(xls);
    EXPECT_EQ(outcome.kind, frame::PrintOutcome::Kind::SavedAsPdf);
    EXPECT_EQ(outcome.pdf, chosen);
    // The suggestion ends in the workbook's own name, with .pdf in place of .xls.
    EXPECT_TRUE(offered.endsWith(QString::fromUtf8("异常打印表.pdf"))) << offered.toStdString();
    auto pdf = readPdf(chosen);
    REQUIRE_PDF(pdf);
    EXPECT_EQ(pdf->pages, 1);

    // Declining is the user's choice, not a failure; with no way to ask at all it is one.
    QtPrinter declines(
        {}, [](const QString&) { return QString(); }, none);
    // An empty answer from the chooser gives Skipped, not an error.
    EXPECT_EQ(declines.printWorkbook(xls).kind, frame::PrintOutcome::Kind::Skipped);
    // With no chooser at all and no printer, printing fails with PortError.
    EXPECT_THROW(QtPrinter({}, {}, none).printText("使用说明"), frame::PortError);
}

}  // namespace
}  // namespace tandorel::app
