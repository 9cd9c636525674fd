#include "app/qt_printer.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include "app/pdf_text.h"
#include "app/qt_dialogs.h"
#include "app/sheet_renderer.h"
#include "frame/fs_util.h"
#include "sheet/font_metrics.h"
#include "sheet/io.h"

namespace tandorel::app {

QString QtPrinter::choose(QPrinter& printer, const QString& suggestedPdf) {
    QString pdf = m_pdfOutput;
    if (pdf.isEmpty()) {
        const QString name =
            m_findDefault ? m_findDefault() : QPrinterInfo::defaultPrinter().printerName();
        if (!name.isEmpty()) {
            printer.setPrinterName(name);
            if (!printer.isValid())
                throw frame::PortError("默认打印机不可用：" + name.toStdString());
            return {};
        }
        if (m_noPrinter) pdf = m_noPrinter(suggestedPdf);
        if (pdf.isEmpty()) throw frame::PortError("没有可用的默认打印机");
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setCreator(QString::fromUtf8(frame::kAppTitle));
    return pdf;
}

void QtPrinter::printWorkbook(const std::filesystem::path& file) {
    std::filesystem::path suggested = file;
    suggested.replace_extension(".pdf");
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = choose(printer, QString::fromStdString(frame::pathToUtf8(suggested)));
    printer.setDocName(QString::fromStdString(frame::pathToUtf8(file.filename())));
    try {
        if (pdf.isEmpty()) {
            printWorkbookSheet(file, {}, printer);
        } else {
            workbookToPdf(file, pdf);
        }
    } catch (const sheet::FileError& e) {
        throw frame::PortError(e.what());
    }
}

void QtPrinter::printText(const std::string& text) {
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = choose(printer, QDir::home().filePath(QStringLiteral("使用说明.pdf")));
    // The manual prints in Courier New 10; its Chinese text needs a Simplified-Chinese
    // monospaced face where Courier New has no glyphs.
    QFont font;
    font.setFamilies({QString::fromStdString(sheet::printFamily("Courier New")),
                      QStringLiteral("Noto Sans Mono CJK SC"),
                      QString::fromStdString(sheet::chineseFallbackFamily())});
    font.setPointSize(10);
    font.setStyleHint(QFont::TypeWriter);
    QTextDocument doc;
    doc.setDefaultFont(font);
    doc.setPlainText(toDisplayText(text) + QLatin1Char('\n'));
    doc.print(&printer);
    if (printer.printerState() == QPrinter::Error) throw frame::PortError("打印失败");
    if (!pdf.isEmpty()) {
        try {
            restoreIdeographs(frame::pathFromUtf8(pdf.toStdString()));
        } catch (const std::exception& e) {
            throw frame::PortError(std::string("打印失败：") + e.what());
        }
    }
}

QString askSaveAsPdf(const QString& suggested) {
    const auto answer =
        QMessageBox::question(nullptr, QString::fromUtf8(frame::kAppTitle),
                              QStringLiteral("没有安装打印机。是否将要打印的内容另存为PDF文件？"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) return {};
    return QFileDialog::getSaveFileName(nullptr, QStringLiteral("另存为PDF"), suggested,
                                        QStringLiteral("PDF 文件 (*.pdf)"));
}

}  // namespace tandorel::app
