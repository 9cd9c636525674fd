#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QProcess>
#include <QStandardPaths>

#include "app/qt_printer.h"
#include "app/ui_font.h"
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

}  // namespace
}  // namespace tandorel::app
