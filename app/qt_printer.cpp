#include "app/qt_printer.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include "app/qt_dialogs.h"
#include "app/ui_font.h"

namespace tandorel::app {

void QtPrinter::printWorkbook(const std::filesystem::path& file) {
    const std::u8string name = file.u8string();
    throw frame::PortError("无法打印工作簿（本版本尚不支持打印表格）：" +
                           std::string(name.begin(), name.end()));
}

void QtPrinter::printText(const std::string& text) {
    QPrinter printer(QPrinter::HighResolution);
    if (!m_pdfOutput.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdfOutput);
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        throw frame::PortError("没有可用的默认打印机");
    }
    QTextDocument doc;
    doc.setDefaultFont(uiFont());
    doc.setPlainText(toDisplayText(text));
    doc.print(&printer);
    if (printer.printerState() == QPrinter::Error) throw frame::PortError("打印失败");
}

}  // namespace tandorel::app
