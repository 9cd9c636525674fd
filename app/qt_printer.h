#pragma once
// Printing through Qt's print system: plain text now; workbooks need the sheet renderer.

#include <QString>

#include "frame/ports.h"

namespace tandorel::app {

class QtPrinter : public frame::Printer {
public:
    // With an output file, pages go to that PDF instead of the default printer.
    explicit QtPrinter(QString pdfOutput = {}) : m_pdfOutput(std::move(pdfOutput)) {}

    void printWorkbook(const std::filesystem::path& file) override;
    void printText(const std::string& text) override;

private:
    QString m_pdfOutput;
};

}  // namespace tandorel::app
