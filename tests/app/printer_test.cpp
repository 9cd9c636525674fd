#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <map>

#include "app/qt_printer.h"
#include "app/ui_font.h"
#include "frame/help_text.h"
#include "support/python.h"

namespace tandorel::app {
namespace {

TEST(UiFont, SongTiResolvesToASimplifiedChineseFace) {
    // The Japanese face of the same family draws other glyph variants; only the SC faces (or
    // the real 宋体 on Windows) are right.
    const QString family = QFontInfo(uiFont()).family();
    EXPECT_TRUE(family.contains(QStringLiteral("SC")) || family == QStringLiteral("SimSun") ||
                family == QString::fromUtf8("宋体"))
        << family.toStdString();
}

TEST(QtPrinter, PrintsPlainTextWithItsChineseCharactersIntact) {
    test::TempDir dir;
    const QString pdf = QString::fromStdString((dir / "help.pdf").string());
    QtPrinter printer(pdf);
    printer.printText("使用说明\r\n第一步：生成盘点文件夹\r\n子目录");

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("CJKsc") || bytes.contains("SimSun")) << "font not embedded as SC";

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty())
        << "pdftotext is missing (poppler-utils, which scripts/bootstrap.sh installs)";
    QProcess p;
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // Noto CJK draws a Kangxi radical (U+2F00..) and its unified ideograph with one glyph, and
    // Qt's PDF writer names each glyph by its lowest code point, so 生 reads back as ⽣. The
    // page shows the right glyph either way; compatibility normalisation folds the radicals.
    const QString text =
        QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    for (const char* line : {"使用说明", "第一步：生成盘点文件夹", "子目录"}) {
        EXPECT_TRUE(
            text.contains(QString::fromUtf8(line).normalized(QString::NormalizationForm_KC)))
            << line << " not in " << text.toStdString();
    }
}

// The manual's boxes are 48 columns wide, a Chinese character two of them: printed, every
// box line ends at the same place on the page.
TEST(QtPrinter, TheManualsBoxesKeepTheirRightEdgeOnPaper) {
    test::TempDir dir;
    const auto pdf = dir / "manual.pdf";
    const frame::PrintOutcome outcome =
        QtPrinter(QString::fromStdString(pdf.string())).printText(frame::manualText());
    EXPECT_EQ(outcome.kind, frame::PrintOutcome::Kind::SavedAsPdf);

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) missing";
    QProcess p;
    p.start(pdftotext,
            {QStringLiteral("-bbox"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // The last word of each line (by its top) whose text ends the box: "|" or "+".
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    std::map<std::pair<int, long>, std::pair<double, QString>> lastOfLine;
    int page = 0;
    qsizetype from = 0;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        page += static_cast<int>(
            html.mid(from, m.capturedStart() - from).count(QStringLiteral("<page ")));
        from = m.capturedStart();
        auto& last = lastOfLine[{page, std::lround(m.captured(1).toDouble() * 4)}];
        if (m.captured(2).toDouble() >= last.first)
            last = {m.captured(2).toDouble(), m.captured(3)};
    }
    std::vector<double> edges;
    for (const auto& [line, last] : lastOfLine)
        if (last.second.endsWith(QLatin1Char('|')) || last.second.endsWith(QLatin1Char('+')))
            edges.push_back(last.first);
    ASSERT_GE(edges.size(), 40u) << "box lines found";
    const auto [lo, hi] = std::minmax_element(edges.begin(), edges.end());
    EXPECT_LT(*hi - *lo, 0.5) << "right edges from " << *lo << " to " << *hi << " pt";
}

}  // namespace
}  // namespace tandorel::app
