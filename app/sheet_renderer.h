#pragma once
// Draws a worksheet's printed pages (sheet/page_layout.h) with QPainter onto a QPrinter:
// the default printer for the steps' "print now", a PDF file otherwise. Fills, borders,
// merged cells, fonts, alignment and wrapping are drawn as the sheet holds them; text is
// broken into lines by the same measure that fitted the row heights, so a row fitted to
// two lines prints two lines.

#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "app/print_document.h"
#include "sheet/model.h"
#include "sheet/page_layout.h"

class QPrinter;
class QPainter;
class QFont;

namespace tandorel::app {

// Prints every page of `layout`; paper size and orientation come from the sheet's page
// setup. Throws frame::PortError when the sheet has nothing to print or the printer
// refuses.
void printSheet(const sheet::Worksheet& ws, const sheet::PageLayout& layout, QPrinter& printer);

// Draws page `index` of `layout` as printSheet draws it on paper, the page's top-left
// corner at the painter's origin, `devicePixelsPerPoint` device pixels to a point.
void paintPage(const sheet::Worksheet& ws, const sheet::PageLayout& layout, size_t index,
               QPainter& painter, double devicePixelsPerPoint);

// The fields a header or footer shows for a workbook file printed now.
sheet::LayoutContext layoutContextFor(const std::filesystem::path& file);

// A workbook's sheet as printed pages: the file is read and laid out once, then any page
// drawn on demand (the preview draws only the pages it shows).
class SheetDocument : public PrintDocument {
public:
    // Opens `file` and lays out its sheet `sheetName` (empty: the sheet the file opens on).
    // Throws sheet::FileError for a file we cannot read, frame::PortError for an unknown
    // sheet or one with nothing to print.
    explicit SheetDocument(const std::filesystem::path& file, const std::string& sheetName = {});
    ~SheetDocument() override;
    int pageCount() const override;
    QPageLayout pageLayout() const override;
    void paintPage(int index, QPainter& painter, double k) const override;

    const sheet::Worksheet& worksheet() const { return *m_ws; }
    const sheet::PageLayout& layout() const { return m_layout; }

private:
    std::unique_ptr<sheet::Workbook> m_book;
    const sheet::Worksheet* m_ws = nullptr;
    sheet::PageLayout m_layout;
};

// Opens a workbook file and prints its sheet `sheetName` (empty: the sheet the file opens
// on) to `printer`. Throws sheet::FileError for a file we cannot read, frame::PortError for
// an unknown sheet or a printing failure.
void printWorkbookSheet(const std::filesystem::path& file, const std::string& sheetName,
                        QPrinter& printer);

// The same into a PDF file.
void workbookToPdf(const std::filesystem::path& file, const QString& pdf,
                   const std::string& sheetName = {});

// A Qt font for a sheet font at `scale`: the face or its Simplified-Chinese stand-in, with
// a Simplified-Chinese face for the characters it lacks.
QFont printFont(const sheet::Font& font, double scale = 1);

}  // namespace tandorel::app
