/*
 * Drives every printable document through the same loop: printDocument sets up the printer, asks
 * beforePage before each page and has the document paint it, and writePdf runs that loop on a PDF
 * printer writing a temporary file that replaceFile puts in place. TextDocument wraps its text
 * into a column grid once, at construction, and each paintPage then draws only its own slice of
 * the wrapped lines, placing every character at its column.
 */
#include "app/print_document.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "app/pdf_text.h"
#include "app/placed_text.h"
#include "frame/fs_util.h"
#include "frame/help_text.h"
#include "frame/ports.h"
#include "sheet/io.h"
#include "sheet/replace_file.h"

namespace tandorel::app {

bool printDocument(const PrintDocument& document, QPrinter& printer,
                   const std::function<bool(int)>& beforePage) {
    const int pages = document.pageCount();
    if (pages <= 0) throw frame::PortError("没有可打印的内容");
    // Full-page mode puts the painter's origin at the paper's corner, which is where paintPage
    // expects it.
    printer.setFullPage(true);
    const QPageLayout page = document.pageLayout();
    printer.setPageLayout(page);
    // Page 0 is asked before the painter begins, so a stop there returns with nothing started and
    // no abort needed.
    if (beforePage && !beforePage(0)) return false;
    QPainter painter;
    if (!painter.begin(&printer)) throw frame::PortError("打印机无法开始打印");
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Device pixels per point: a 600 dpi printer gives 600 / 72 ≈ 8.33.
    const double k = printer.resolution() / 72.0;
    for (int i = 0; i < pages; ++i) {
        if (i > 0) {
            if (beforePage && !beforePage(i)) {
                printer.abort();
                painter.end();
                return false;
            }
            if (!printer.newPage()) {
                painter.end();
                throw frame::PortError("打印机无法开始新的一页");
            }
        }
        // Saved and restored around each page so one page's pen, font or transform does not carry
        // into the next.
        painter.save();
        document.paintPage(i, painter, k);
        painter.restore();
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw frame::PortError("打印失败");
    return true;
}

bool writePdf(const PrintDocument& document, const std::filesystem::path& target,
              const std::function<bool(int)>& beforePage) {
    // A type local to this function, so the catch below takes only a stop asked by beforePage.
    struct Stopped {};
    try {
        sheet::replaceFile(target, [&](const std::filesystem::path& temp) {
            QPrinter printer(QPrinter::HighResolution);
            // The format first: a name without the .pdf suffix would not choose it.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(frame::pathToUtf8(temp)));
            printer.setCreator(QString::fromUtf8(frame::kAppTitle));
            printer.setDocName(QString::fromStdString(frame::pathToUtf8(target.stem())));
            if (!printDocument(document, printer, beforePage)) throw Stopped{};
            try {
                // Errors here are turned into a FileError naming the temporary file, so the outer
                // catch reports them like any other write failure.
                restoreIdeographs(temp);
            } catch (const std::exception& e) {
                throw sheet::FileError(temp, e.what());
            }
        });
    } catch (const Stopped&) {
        return false;
    } catch (const sheet::FileError& e) {
        // The message names the target, not the temporary file the FileError was raised for.
        throw frame::PortError("无法保存PDF文件：" + frame::pathToUtf8(target) + "\r\n" +
                               e.reason());
    }
    return true;
}

namespace {

// Paper and margins of the printed text, in points: A4 with three-quarter-inch margins.
constexpr double kPaperWidth = 595.28, kPaperHeight = 841.89, kMargin = 54;
// Line height as a multiple of the point size: at 10 points a line is 13 points tall.
constexpr double kLineEm = 1.3;

// One column is half the em: Latin takes one, a Chinese character two.
int columnsOf(const QString& oneChar) {
    return frame::displayColumns(oneChar.toStdString());
}

QFont textFont(double points) {
    QFont font;
    // Where the Noto face is missing (Windows), 新宋体 has the same two-column ideographs.
    font.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("NSimSun"),
                      QString::fromUtf8("新宋体")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(points);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

}  // namespace

TextDocument::TextDocument(const std::string& utf8, double points) : m_points(points) {
    QString text = QString::fromStdString(utf8);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The line end after the last line starts no line of its own.
    if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
    // At 10 points a column is 5 points: (595.28 - 108) / 5 = 97.456, so 97 columns.
    const int width = columns();
    for (const QString& line : lines) {
        QString part;
        int used = 0;
        for (qsizetype i = 0; i < line.size();) {
            // A high surrogate with a following unit is taken as one code point; a lone one at the
            // end counts alone.
            const qsizetype len = line[i].isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
            const QString one = line.mid(i, len);
            const int cols = columnsOf(one);
            // The check on an empty part puts a character wider than the whole line on a line of
            // its own instead of looping forever.
            if (used + cols > width && !part.isEmpty()) {
                m_lines.push_back(part);
                part.clear();
                used = 0;
            }
            part += one;
            used += cols;
            i += len;
        }
        // Also pushed when the line is empty, so blank lines stay blank lines on paper.
        m_lines.push_back(part);
    }
}

int TextDocument::columns() const {
    return static_cast<int>((kPaperWidth - 2 * kMargin) / (m_points / 2));
}

int TextDocument::linesPerPage() const {
    // At 10 points: (841.89 - 108) / 13 = 56.45, so 56 lines; never below 1, however large the
    // font.
    return std::max(1, static_cast<int>((kPaperHeight - 2 * kMargin) / (m_points * kLineEm)));
}

int TextDocument::pageCount() const {
    const int per = linesPerPage();
    // Rounds up: 57 lines at 56 a page give 2 pages. An empty text still has one empty line, so
    // there is always at least one page.
    return std::max(1, (static_cast<int>(m_lines.size()) + per - 1) / per);
}

QPageLayout TextDocument::pageLayout() const {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

void TextDocument::paintPage(int index, QPainter& painter, double k) const {
    // The face is built for each page from the painter's device, so the preview image and the
    // printer each get metrics at their own resolution.
    const PlacedFont font(textFont(m_points), painter.device(), k);
    const double column = m_points / 2 * k;
    const double lineHeight = m_points * kLineEm * k;
    const double baseline = font.baselineIn(lineHeight);
    painter.setPen(Qt::black);
    const size_t per = static_cast<size_t>(linesPerPage());
    const size_t first = static_cast<size_t>(index) * per;
    for (size_t i = first; i < std::min(m_lines.size(), first + per); ++i) {
        const QString& line = m_lines[i];
        std::vector<double> advances;
        for (qsizetype c = 0; c < line.size();) {
            const qsizetype len = line[c].isHighSurrogate() && c + 1 < line.size() ? 2 : 1;
            // Each character's room is its column count times the column width: at 10 points on a
            // 600 dpi printer a column is 5 × 8.33 ≈ 41.7 pixels, so a Chinese character gets
            // about 83.3 wherever the face's own glyph lands.
            advances.push_back(columnsOf(line.mid(c, len)) * column);
            c += len;
        }
        // i - first is the row on this page, so every page starts again at the top margin.
        const double top = kMargin * k + static_cast<double>(i - first) * lineHeight;
        font.draw(painter, QPointF(kMargin * k, top + baseline), line, advances);
    }
}

}  // namespace tandorel::app
