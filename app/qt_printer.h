#pragma once
// Printing through Qt's print system: workbooks through the sheet renderer, the help text
// as one document. Without an installed printer the user may save the pages as a PDF.

#include <QString>
#include <functional>

#include "frame/ports.h"

class QPrinter;

namespace tandorel::app {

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

    void printWorkbook(const std::filesystem::path& file) override;
    void printText(const std::string& text) override;

private:
    // Points `printer` at the default printer (returns an empty string) or a PDF file
    // (returns its name); throws PortError when there is neither.
    QString choose(QPrinter& printer, const QString& suggestedPdf);

    QString m_pdfOutput;
    PdfChooser m_noPrinter;
    DefaultPrinter m_findDefault;
};

// The desktop's answer when no printer is installed: offers to save the pages as a PDF
// and asks where. Needs a QApplication.
QString askSaveAsPdf(const QString& suggested);

}  // namespace tandorel::app
