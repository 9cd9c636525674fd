#pragma once
// Something printable page by page: a worksheet laid out in pages, the manual's text. The
// preview, the printer and the PDF writer all draw it through paintPage, so what the
// preview shows is what prints.

#include <QPageLayout>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class QPrinter;

namespace tandorel::app {

class PrintDocument {
public:
    virtual ~PrintDocument() = default;
    virtual int pageCount() const = 0;
    // Paper size and orientation; pages are drawn on the whole sheet of paper.
    virtual QPageLayout pageLayout() const = 0;
    // Draws page `index` (from 0), the paper's top-left corner at the painter's origin,
    // `k` device pixels to a point.
    virtual void paintPage(int index, QPainter& painter, double k) const = 0;
};

// Draws every page onto `printer`. `beforePage(i)` is asked before page i and may stop
// the run by returning false (the printer is then aborted and false returned). Throws
// frame::PortError when the printer refuses.
bool printDocument(const PrintDocument& document, QPrinter& printer,
                   const std::function<bool(int)>& beforePage = {});

// Writes every page into the PDF file `target`: under a temporary name, moved into place
// only once complete, so that a failure or a stop never leaves part of a PDF under the
// name (an earlier file there stays as it was). False when `beforePage` stopped it.
// Throws frame::PortError naming the file when it cannot be written.
bool writePdf(const PrintDocument& document, const std::filesystem::path& target,
              const std::function<bool(int)>& beforePage = {});

// Plain text (lines separated by CR LF or LF) on A4 pages in a monospaced face whose
// Chinese characters are exactly two columns wide, so that text set in columns, such as
// the manual's boxes, keeps them on paper.
class TextDocument : public PrintDocument {
public:
    explicit TextDocument(const std::string& utf8, double points = 10);
    int pageCount() const override;
    QPageLayout pageLayout() const override;
    void paintPage(int index, QPainter& painter, double k) const override;

    // Columns a line holds before it wraps, lines a page holds.
    int columns() const;
    int linesPerPage() const;

private:
    std::vector<QString> m_lines;  // wrapped to the page width
    double m_points;
};

}  // namespace tandorel::app
