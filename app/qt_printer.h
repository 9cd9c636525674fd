#pragma once
// Printing through Qt's print system: workbooks through the sheet renderer, the help text
// as monospaced pages. Without an installed printer the user may save the pages as a PDF.
//
// Steps call the printer from their worker thread. Whatever needs a widget (the preview,
// the file dialog, the progress box) runs on the GUI thread; the pages are drawn on the
// calling thread, with "第 N/M 页" and a 取消 that stops cleanly. Called on the GUI thread
// (the help window) it works the same.

#include <QString>
#include <functional>

#include "frame/ports.h"

class QWidget;

namespace tandorel::app {

class PrintDocument;

class QtPrinter : public frame::Printer {
public:
    // Asked for a PDF file when no printer is installed; gets a suggested file name and
    // returns the chosen one, or an empty string when the user declines.
    using PdfChooser = std::function<QString(const QString& suggested)>;

    // The name of the system's default printer, empty when none is installed.
    using DefaultPrinter = std::function<QString()>;

    // With an output file, pages go to that PDF instead of the default printer. Without
    // `findDefault` the system is asked for its default printer.
    explicit QtPrinter(QString pdfOutput = {}, PdfChooser noPrinter = {},
                       DefaultPrinter findDefault = {})
        : m_pdfOutput(std::move(pdfOutput)),
          m_noPrinter(std::move(noPrinter)),
          m_findDefault(std::move(findDefault)) {}

    // Shows each document in 打印预览 first; its 另存为PDF asks `savePdf` for the file.
    void setPreview(std::function<QString(QWidget* parent, const QString& suggested)> savePdf);
    // Shows a progress box with 取消 while pages are drawn (needs a QApplication).
    void setShowProgress(bool on) { m_showProgress = on; }

    frame::PrintOutcome printWorkbook(const std::filesystem::path& file) override;
    frame::PrintOutcome printText(const std::string& text) override;

private:
    struct Target;
    frame::PrintOutcome print(const PrintDocument& document, const QString& title,
                              const QString& suggestedPdf);
    Target chooseTarget(const PrintDocument& document, const QString& title,
                        const QString& suggestedPdf);

    QString m_pdfOutput;
    PdfChooser m_noPrinter;
    DefaultPrinter m_findDefault;
    std::function<QString(QWidget*, const QString&)> m_previewPdf;
    bool m_preview = false;
    bool m_showProgress = false;
};

// Asks where to save a PDF: the platform's own dialog where it has one, else Qt's, in
// Chinese throughout. Returns the chosen file (with .pdf) or an empty string.
QString chooseSavePdf(QWidget* parent, const QString& suggested);

// The desktop's answer when no printer is installed: offers to save the pages as a PDF
// and asks where. Needs a QApplication.
QString askSaveAsPdf(const QString& suggested);

}  // namespace tandorel::app
