/*
 * Draws a sheet's laid-out pages with QPainter and offers them as print documents. All geometry
 * comes from the page layout in points from the paper's top-left corner, and each drawing call
 * multiplies it by a device-pixels-per-point factor k. A PageDrawer draws one page in a fixed
 * order: it finds the merges on the page, then paints fills and gridlines, cell text, borders, and
 * last the header and footer. SheetDocument reads and lays out a workbook sheet once and paints
 * any page on request. printSheet, printWorkbookSheet and workbookToPdf hand such documents to
 * printDocument or writePdf.
 */
#include "app/sheet_renderer.h"

#include <QBrush>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTransform>
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "app/pdf_text.h"
#include "app/placed_text.h"
#include "app/print_document.h"
#include "frame/fs_util.h"
#include "frame/ports.h"
#include "sheet/display.h"
#include "sheet/io.h"

namespace tandorel::app {

namespace {

using sheet::BorderStyle;
using sheet::HAlign;
using sheet::VAlign;

// The sheet stores colours as 0xRRGGBB. The auto-colour marker has no RGB value of its own, so the
// caller supplies the colour that stands for "automatic" in each place: black for text and
// borders, white for backgrounds.
QColor toColor(sheet::Rgb rgb, QColor automatic) {
    if (rgb == sheet::kAutoColor) return automatic;
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The explicit length means embedded NULs are kept and no terminator is needed. The int cast
// limits this to strings shorter than INT_MAX bytes.
QString utf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// Draws Chinese characters, digits and other characters as separate runs. Shaped
// together with letters, the digits of the CJK faces take contextual glyph forms that the
// PDF writer cannot map back to characters: they would print but not extract.
int runClass(QChar c) {
    // Code points from U+2E80 upward form one class, which covers the CJK radicals and ideographs.
    // Digits form a second class and everything else a third, so "第12页" splits into "第", "12" and
    // "页".
    if (c.unicode() >= 0x2E80) return 0;
    return c.isDigit() ? 1 : 2;
}

// Each run starts where the previous one ended, advanced by the metrics of the same font the
// painter draws with. This keeps the split text spaced as it would be if drawn in one piece.
void drawMixed(QPainter& p, const QFontMetricsF& fm, QPointF at, const QString& text) {
    qsizetype start = 0;
    while (start < text.size()) {
        const int cls = runClass(text[start]);
        qsizetype end = start + 1;
        while (end < text.size() && runClass(text[end]) == cls) ++end;
        const QString part = text.mid(start, end - start);
        p.drawText(at, part);
        at.rx() += fm.horizontalAdvance(part);
        start = end;
    }
}

// A rectangle in points on the page, before it is scaled to device pixels by k.
struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
};

// Excel's fill patterns (BIFF numbering) as the nearest of Qt's.
Qt::BrushStyle patternStyle(uint8_t pattern) {
    // Pattern 0 never reaches this function, because fill() returns early for it. Pattern 1 and
    // any unknown value fall through to a solid brush.
    switch (pattern) {
        case 2:  // 50% grey
            return Qt::Dense4Pattern;
        case 3:  // 75% grey
            return Qt::Dense3Pattern;
        case 4:  // 25% grey
            return Qt::Dense5Pattern;
        case 5:  // horizontal stripes
        case 11:
            return Qt::HorPattern;
        case 6:  // vertical stripes
        case 12:
            return Qt::VerPattern;
        case 7:  // diagonal stripes running down
        case 13:
            return Qt::FDiagPattern;
        case 8:  // diagonal stripes running up
        case 14:
            return Qt::BDiagPattern;
        case 9:  // grid
        case 15:
            return Qt::CrossPattern;
        case 10:  // trellis
        case 16:
            return Qt::DiagCrossPattern;
        case 17:  // 12.5% grey
            return Qt::Dense6Pattern;
        case 18:  // 6.25% grey
            return Qt::Dense7Pattern;
        default:
            return Qt::SolidPattern;
    }
}

// Positions of one page's columns and rows, looked up by sheet index.
struct PageGrid {
    // These maps take a sheet row or column index to its position in page.rows or page.columns. A
    // hidden row or column, or one on another page, is absent, so find() misses for it.
    std::unordered_map<int, size_t> colAt, rowAt;
    // The drawer is borrowed, so the page must outlive this grid.
    const sheet::Page& page;

    explicit PageGrid(const sheet::Page& p) : page(p) {
        for (size_t i = 0; i < p.columns.size(); ++i) colAt.emplace(p.columns[i].col, i);
        for (size_t i = 0; i < p.rows.size(); ++i) rowAt.emplace(p.rows[i].row, i);
    }
    // ri and ci are positions in the page's lists, not sheet indices. The result is in points.
    Rect cell(size_t ri, size_t ci) const {
        return {page.columns[ci].x, page.rows[ri].y, page.columns[ci].width, page.rows[ri].height};
    }
};

// The pen Excel's line styles print with, in points.
QPen borderPen(const sheet::Border& b, double scale, double k) {
    // Widths are in points at 100% zoom. They are scaled by the sheet's zoom, kept at 0.25 pt or
    // more so hairlines still print, and then converted to device pixels. For example, Thick at
    // zoom 0.5 gives 2 × 0.5 = 1 pt, while Hair at 0.5 gives 0.125 pt, which is raised to 0.25 pt.
    double width = 0.5;
    Qt::PenStyle style = Qt::SolidLine;
    switch (b.style) {
        case BorderStyle::Hair:
            width = 0.25;
            break;
        case BorderStyle::Medium:
            width = 1.25;
            break;
        case BorderStyle::Thick:
            width = 2;
            break;
        case BorderStyle::Dashed:
            style = Qt::DashLine;
            break;
        case BorderStyle::Dotted:
            style = Qt::DotLine;
            break;
        case BorderStyle::MediumDashed:
            width = 1.25;
            style = Qt::DashLine;
            break;
        case BorderStyle::DashDot:
            style = Qt::DashDotLine;
            break;
        case BorderStyle::MediumDashDot:
        case BorderStyle::SlantDashDot:
            width = 1.25;
            style = Qt::DashDotLine;
            break;
        case BorderStyle::DashDotDot:
            style = Qt::DashDotDotLine;
            break;
        case BorderStyle::MediumDashDotDot:
            width = 1.25;
            style = Qt::DashDotDotLine;
            break;
        default:
            break;
    }
    QPen pen(toColor(b.color, Qt::black));
    pen.setWidthF(std::max(0.25, width * scale) * k);
    pen.setStyle(style);
    // Square caps extend each line end by half the pen width. This lets horizontal and vertical
    // edges that meet at a corner close it without a notch.
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// Draws one page of a laid-out sheet. Fonts per style are cached for the drawer's lifetime, while
// the merge lists are rebuilt on each draw() call. The worksheet, layout and painter are borrowed
// and must outlive it.
class PageDrawer {
public:
    PageDrawer(const sheet::Worksheet& ws, const sheet::PageLayout& layout, QPainter& painter,
               double k)
        : m_ws(ws),
          m_layout(layout),
          m_p(painter),
          m_k(k),
          m_geometry(ws.workbook(), sheet::desktopFonts()),
          m_fonts(sheet::desktopFonts()) {}

    // The order matters because each layer paints over the previous one. Fills go down first, then
    // text, then borders on top. collectMerges must run first, since every later step asks
    // covered() and reads m_merges.
    void draw(const sheet::Page& page) {
        const PageGrid grid(page);
        collectMerges(grid);
        drawFills(grid);
        drawTexts(grid);
        drawBorders(grid);
        drawHeaderFooter(page.header, true);
        drawHeaderFooter(page.footer, false);
    }

private:
    struct Merge {
        sheet::Range range;
        Rect rect;
    };

    // Converts points to device pixels, the only space the painter works in.
    QRectF dev(const Rect& r) const { return QRectF(r.x * m_k, r.y * m_k, r.w * m_k, r.h * m_k); }

    // A merge's rectangle is the union of those of its cells that appear on this page. A merge
    // split by a page break therefore gets only its part on this page. Every one of its on-page
    // cells, including the first, is marked as covered.
    void collectMerges(const PageGrid& grid) {
        m_merges.clear();
        m_covered.clear();
        for (const sheet::Range& m : m_ws.merges()) {
            double x0 = 1e18, y0 = 1e18, x1 = -1, y1 = -1;
            for (int r = m.firstRow; r <= m.lastRow; ++r) {
                auto ri = grid.rowAt.find(r);
                if (ri == grid.rowAt.end()) continue;
                for (int c = m.firstCol; c <= m.lastCol; ++c) {
                    auto ci = grid.colAt.find(c);
                    if (ci == grid.colAt.end()) continue;
                    const Rect cr = grid.cell(ri->second, ci->second);
                    x0 = std::min(x0, cr.x);
                    y0 = std::min(y0, cr.y);
                    x1 = std::max(x1, cr.x + cr.w);
                    y1 = std::max(y1, cr.y + cr.h);
                    m_covered.insert(key(r, c));
                }
            }
            // x1 stays at -1 when none of the merge's cells are on this page, so the merge is
            // skipped.
            if (x1 < 0) continue;
            m_merges.push_back({m, {x0, y0, x1 - x0, y1 - y0}});
        }
    }

    // This packs the row above the column into one key. For example, row 3, column 2 gives (3 <<
    // 16) | 2 = 196610.
    static uint64_t key(int r, int c) {
        return (static_cast<uint64_t>(r) << 16) | static_cast<uint64_t>(c);
    }
    bool covered(int r, int c) const { return m_covered.count(key(r, c)) != 0; }

    // Pattern 0 means no fill. A solid fill uses the foreground colour, or the background colour
    // when the foreground is automatic, and it paints nothing when both are automatic.
    void fill(const Rect& r, const sheet::Style& s) {
        if (s.fill.pattern == 0) return;
        if (s.fill.solid()) {
            const sheet::Rgb c = s.fill.fg != sheet::kAutoColor ? s.fill.fg : s.fill.bg;
            if (c != sheet::kAutoColor) m_p.fillRect(dev(r), toColor(c, Qt::white));
            return;
        }
        // A pattern: its foreground colour over the background, one dot of the pattern a
        // screen pixel at the page's zoom.
        m_p.fillRect(dev(r), toColor(s.fill.bg, Qt::white));
        QBrush brush(toColor(s.fill.fg, Qt::black), patternStyle(s.fill.pattern));
        // One pattern dot is 0.75 pt, one screen pixel at 96 dpi, scaled by the sheet's zoom and
        // by k.
        const double dot = 0.75 * m_layout.scale * m_k;
        brush.setTransform(QTransform::fromScale(dot, dot));
        m_p.fillRect(dev(r), brush);
    }

    // Uncovered cells are filled one by one. Each merge is filled once over its whole rectangle,
    // using the style of its first cell. The gridlines come after the fills so that the fills do
    // not hide them.
    void drawFills(const PageGrid& grid) {
        for (size_t ri = 0; ri < grid.page.rows.size(); ++ri) {
            const int r = grid.page.rows[ri].row;
            for (size_t ci = 0; ci < grid.page.columns.size(); ++ci) {
                const int c = grid.page.columns[ci].col;
                if (covered(r, c)) continue;
                fill(grid.cell(ri, ci), m_ws.style(r, c));
            }
        }
        for (const Merge& m : m_merges)
            fill(m.rect, m_ws.style(m.range.firstRow, m.range.firstCol));
        if (m_ws.pageSetup.printGridlines) {
            QPen pen(QColor(0xC0, 0xC0, 0xC0));
            pen.setWidthF(0.25 * m_k);
            m_p.setPen(pen);
            for (size_t ri = 0; ri < grid.page.rows.size(); ++ri)
                for (size_t ci = 0; ci < grid.page.columns.size(); ++ci)
                    m_p.drawRect(dev(grid.cell(ri, ci)));
        }
    }

    // Builds a PlacedFont once per style id and reuses it for later cells. References into an
    // unordered_map stay valid across inserts, so a returned reference outlives later lookups.
    const PlacedFont& fontFor(uint32_t styleId, const sheet::Font& f) {
        auto it = m_fontsByStyle.find(styleId);
        if (it == m_fontsByStyle.end())
            it = m_fontsByStyle.try_emplace(styleId, f, m_layout.scale, m_p.device(), m_k).first;
        return it->second;
    }

    // Covered cells never count as empty. This means overflowing text stops at the edge of a merge
    // instead of running into it.
    bool emptyCell(int r, int c) const {
        const sheet::Cell* cell = m_ws.find(r, c);
        return (!cell || cell->type == sheet::CellType::Empty) && !covered(r, c);
    }

    // Plain cells are drawn first. Then each merge draws the text of its first cell across the
    // merged rectangle, passing merged=true so that the text does not overflow.
    void drawTexts(const PageGrid& grid) {
        for (size_t ri = 0; ri < grid.page.rows.size(); ++ri) {
            const int r = grid.page.rows[ri].row;
            for (size_t ci = 0; ci < grid.page.columns.size(); ++ci) {
                const int c = grid.page.columns[ci].col;
                if (covered(r, c) || emptyCell(r, c)) continue;
                drawCellText(grid, r, c, grid.cell(ri, ci), ci, false);
            }
        }
        for (const Merge& m : m_merges) {
            const int r = m.range.firstRow, c = m.range.firstCol;
            // A merge cut by a page break shows its text only where its first cell prints.
            if (!grid.rowAt.count(r) || !grid.colAt.count(c)) continue;
            drawCellText(grid, r, c, m.rect, 0, true);
        }
    }

    // Computes padding, alignment and line breaks, then the line height, an optional shrink, the
    // vertical start, the clip, and finally each line in turn. ci is the cell's column position on
    // the page and is used only to find neighbours for overflow.
    void drawCellText(const PageGrid& grid, int r, int c, const Rect& rect, size_t ci,
                      bool merged) {
        const std::string shown = sheet::displayText(m_ws, r, c);
        if (shown.empty()) return;
        const sheet::Style& style = m_ws.style(r, c);
        const sheet::CellType type = m_ws.type(r, c);
        const double s = m_layout.scale;
        // The text inset, converted from pixels to points (0.75 pt per pixel), is split equally
        // between the two sides and scaled by the zoom.
        const double pad = sheet::kTextInsetPixels * 0.75 / 2 * s;
        // Each indent level is three maximum-digit widths. For example, indent 2 with a 7 px digit
        // at zoom 1 gives 2 × 3 × 7 × 0.75 = 31.5 pt.
        const double indent = style.indent * 3 * m_geometry.maxDigitPixels() * 0.75 * s;

        HAlign h = style.hAlign;
        // With General alignment, numbers go right, booleans and errors are centred, and
        // everything else, text included, goes left.
        if (h == HAlign::General)
            h = type == sheet::CellType::Number ? HAlign::Right
                : type == sheet::CellType::Boolean || type == sheet::CellType::Error
                    ? HAlign::Center
                    : HAlign::Left;

        const double room = rect.w - 2 * pad;
        std::vector<std::string> lines;
        if (style.wrap) {
            // wrapText measures at 100% zoom, so the room it is given is divided by the zoom.
            lines = sheet::wrapText(m_fonts, style.font, shown, room / s);
        } else {
            size_t start = 0;
            while (true) {
                const size_t nl = shown.find('\n', start);
                // Without wrapping, the text breaks only at its newlines. When no newline is left,
                // substr with npos takes the rest of the string.
                lines.push_back(shown.substr(start, nl == std::string::npos ? nl : nl - start));
                if (nl == std::string::npos) break;
                start = nl + 1;
            }
        }

        m_p.setPen(toColor(style.font.color, Qt::black));
        if (style.rotation != 0) {
            // Rotated text uses a plain Qt font and its own layout; the computed lines are not
            // used on this path.
            drawRotated(rect, shown, style, printFont(style.font, s));
            return;
        }
        // Each line laid out with the advances the rows were fitted with, in points at
        // the page's zoom.
        std::vector<std::vector<double>> advances;
        double widest = 0;
        for (const auto& line : lines) {
            advances.push_back(m_fonts.charWidths(style.font, line));
            double w = 0;
            // The character widths are measured at 100% and multiplied by the zoom in place. The
            // same vectors are later scaled to device pixels for drawing.
            for (double& a : advances.back()) w += a *= s;
            widest = std::max(widest, w);
        }
        // Lines are spaced as Excel spaces them in the face the sheet names, the spacing
        // the rows were fitted to; a stand-in face's taller line would run past the row.
        double lineH = m_fonts.lineHeight(style.font, shown) * s;
        // The pointer can be repointed to the shrunken font below without touching the cached one.
        const PlacedFont* font = &fontFor(m_ws.styleId(r, c), style.font);
        // Shrink to fit: a smaller font for text wider than its cell, never a larger one.
        std::optional<PlacedFont> shrunk;
        if (style.shrink && !style.wrap && widest > room && room > 0) {
            // For example, with 50 pt of room and an 80 pt line, the factor is 0.625. The font
            // size, the line height and every advance are all multiplied by it.
            const double factor = room / widest;
            shrunk.emplace(style.font, s * factor, m_p.device(), m_k);
            font = &*shrunk;
            lineH *= factor;
            widest = room;
            for (auto& line : advances)
                for (double& a : line) a *= factor;
        }
        // The block height uses the unscaled spacing of the named face. Vertical alignment
        // therefore places the lines exactly where the row fitting expected them.
        const double blockH = lineH * static_cast<double>(lines.size());
        double y = rect.y;
        switch (style.vAlign) {
            case VAlign::Top:
            case VAlign::Justify:
                // Top and Justify start half a pad below the top edge. Bottom, the default case,
                // ends half a pad above the bottom edge. Center and Distributed split the spare
                // height equally.
                y = rect.y + pad / 2;
                break;
            case VAlign::Center:
            case VAlign::Distributed:
                y = rect.y + (rect.h - blockH) / 2;
                break;
            default:
                y = rect.y + rect.h - blockH - pad / 2;
                break;
        }

        // Text wider than its cell runs on over empty neighbours unless it wraps; where
        // none are free it is cut at the cell's edge, as on screen.
        Rect clip = rect;
        // The 0.01 pt tolerance keeps rounding noise from treating text that just fits as
        // overflowing.
        const bool overflows = widest > room + 0.01;
        if (overflows && !style.wrap && !merged && type == sheet::CellType::Text) {
            const auto& cols = grid.page.columns;
            // Left and general text spreads right, right-aligned text spreads left, and centred
            // text spreads both ways. Each direction stops at the first neighbour that is not
            // empty on this row.
            if (h != HAlign::Right)
                for (size_t k = ci + 1; k < cols.size() && emptyCell(r, cols[k].col); ++k)
                    clip.w = cols[k].x + cols[k].width - clip.x;
            if (h == HAlign::Right || h == HAlign::Center)
                for (size_t k = ci; k-- > 0 && emptyCell(r, cols[k].col);) {
                    clip.w += clip.x - cols[k].x;
                    clip.x = cols[k].x;
                }
        }
        // The clip is set only for overflowing text. It is the cell itself unless free neighbours
        // widened it, so wrapped, merged and non-text cells are cut at their own edges.
        if (overflows) {
            m_p.save();
            m_p.setClipRect(dev(clip));
        }
        // baselineIn works in device pixels, so the line height goes in multiplied by k and the
        // result comes back divided by k, giving points.
        const double baseline = font->baselineIn(lineH * m_k) / m_k;
        for (size_t i = 0; i < lines.size(); ++i) {
            double w = 0;
            // The line width is summed in points before the advances are converted to device
            // pixels for draw().
            for (double& a : advances[i]) {
                w += a;
                a *= m_k;
            }
            double x = rect.x + pad;
            // Right alignment subtracts the padding and the indent from the right edge. The
            // centred modes ignore both and centre within the full width. Left adds the indent
            // after the padding.
            if (h == HAlign::Right)
                x = rect.x + rect.w - pad - w - indent;
            else if (h == HAlign::Center || h == HAlign::CenterAcross || h == HAlign::Distributed)
                x = rect.x + (rect.w - w) / 2;
            else
                x += indent;
            font->draw(m_p, QPointF(x * m_k, (y + baseline) * m_k), utf8(lines[i]), advances[i]);
            y += lineH;
        }
        if (overflows) m_p.restore();
    }

    // Text turned by the cell's rotation (counter-clockwise degrees 1 to 90, clockwise
    // 91 to 180 as 90 plus the angle, 255 letters stacked), centred in the cell and kept
    // inside it.
    void drawRotated(const Rect& rect, std::string text, const sheet::Style& style,
                     const QFont& font) {
        // Rotated text is drawn as a single line, so newlines become spaces.
        std::replace(text.begin(), text.end(), '\n', ' ');
        const QString qtext = utf8(text);
        const QFontMetricsF fm(font, m_p.device());
        m_p.save();
        m_p.setClipRect(dev(rect));
        m_p.setFont(font);
        // The origin is moved to the cell's centre, so the rotation and the centring are both done
        // around that point.
        m_p.translate((rect.x + rect.w / 2) * m_k, (rect.y + rect.h / 2) * m_k);
        if (style.rotation == 255) {
            const double step = fm.height();
            // Stacked text puts one character per line, each step one font height, with the column
            // centred on the middle of the cell. For example, three characters start at -1.5
            // heights plus the ascent.
            double y = -step * static_cast<double>(qtext.size()) / 2 + fm.ascent();
            for (QChar ch : qtext) {
                const QString one(ch);
                m_p.drawText(QPointF(-fm.horizontalAdvance(one) / 2, y), one);
                y += step;
            }
        } else {
            // For 1 to 90 the painter turns by minus the angle, which is counter-clockwise on a
            // y-down page. For 91 to 180, degrees becomes 90 minus the value, so 135 gives -45 and
            // the painter turns 45° clockwise.
            const int degrees = style.rotation <= 90 ? style.rotation : 90 - style.rotation;
            m_p.rotate(-degrees);
            const double w = fm.horizontalAdvance(qtext);
            // Half the width to the left and half the ascent minus the descent downwards puts the
            // text's centre on the origin.
            drawMixed(m_p, fm, QPointF(-w / 2, (fm.ascent() - fm.descent()) / 2), qtext);
        }
        m_p.restore();
    }

    // Endpoints are in points. A Double border is two lines, each offset by one screen pixel (0.75
    // pt × zoom) on either side of the edge, across the line's direction.
    void edge(const sheet::Border& b, double x0, double y0, double x1, double y1) {
        if (b.style == BorderStyle::None) return;
        m_p.setPen(borderPen(b, m_layout.scale, m_k));
        if (b.style == BorderStyle::Double) {
            const double off = 0.75 * m_layout.scale;
            // An edge counts as horizontal exactly when its two y values are equal, as they are
            // for every top and bottom edge drawn here.
            const bool horizontal = y0 == y1;
            m_p.drawLine(
                QPointF((x0 - (horizontal ? 0 : off)) * m_k, (y0 - (horizontal ? off : 0)) * m_k),
                QPointF((x1 - (horizontal ? 0 : off)) * m_k, (y1 - (horizontal ? off : 0)) * m_k));
            m_p.drawLine(
                QPointF((x0 + (horizontal ? 0 : off)) * m_k, (y0 + (horizontal ? off : 0)) * m_k),
                QPointF((x1 + (horizontal ? 0 : off)) * m_k, (y1 + (horizontal ? off : 0)) * m_k));
            return;
        }
        m_p.drawLine(QPointF(x0 * m_k, y0 * m_k), QPointF(x1 * m_k, y1 * m_k));
    }

    // Every cell draws its own four edges, so a shared edge is drawn twice, and the later cell in
    // row-then-column order paints over the earlier one.
    void drawBorders(const PageGrid& grid) {
        for (size_t ri = 0; ri < grid.page.rows.size(); ++ri) {
            const int r = grid.page.rows[ri].row;
            for (size_t ci = 0; ci < grid.page.columns.size(); ++ci) {
                const int c = grid.page.columns[ci].col;
                const sheet::Style& s = m_ws.style(r, c);
                const Rect b = grid.cell(ri, ci);
                // Inside a merge only the edges on its outline show.
                const sheet::Range* m = nullptr;
                // The range pointer is looked up only for covered cells. The range it finds
                // decides which of the cell's edges lie on the merge's outline.
                if (covered(r, c))
                    for (const Merge& mm : m_merges)
                        if (mm.range.contains(r, c)) m = &mm.range;
                const bool left = !m || c == m->firstCol, right = !m || c == m->lastCol;
                const bool top = !m || r == m->firstRow, bottom = !m || r == m->lastRow;
                if (top) edge(s.top, b.x, b.y, b.x + b.w, b.y);
                if (bottom) edge(s.bottom, b.x, b.y + b.h, b.x + b.w, b.y + b.h);
                if (left) edge(s.left, b.x, b.y, b.x, b.y + b.h);
                if (right) edge(s.right, b.x + b.w, b.y, b.x + b.w, b.y + b.h);
            }
        }
    }

    // The three sections are handled independently, and each section's lines are stacked. A header
    // stacks downwards from headerTop. A footer's whole stack is placed so that it ends at
    // footerBottom.
    void drawHeaderFooter(const sheet::HeaderFooterSection (&sections)[3], bool header) {
        for (const auto& section : sections) {
            if (section.lines.empty()) continue;
            // Each line as tall as its tallest run.
            std::vector<double> heights;
            for (const auto& line : section.lines) {
                double h = 0;
                for (const auto& run : line)
                    h = std::max(h,
                                 QFontMetricsF(printFont(run.font), m_p.device()).height() / m_k);
                heights.push_back(h);
            }
            double total = 0;
            for (double h : heights) total += h;
            // Heights and widths are measured in device pixels and divided by k, so all this
            // positioning is in points.
            double y = header ? m_layout.headerTop : m_layout.footerBottom - total;
            for (size_t li = 0; li < section.lines.size(); ++li) {
                const auto& line = section.lines[li];
                double width = 0;
                std::vector<double> widths;
                for (const auto& run : line) {
                    widths.push_back(QFontMetricsF(printFont(run.font), m_p.device())
                                         .horizontalAdvance(utf8(run.text)) /
                                     m_k);
                    width += widths.back();
                }
                // Left sections start at the left margin, centred ones are centred on the paper's
                // full width, and right ones end at the right margin.
                double x = m_layout.marginLeft;
                if (section.align == sheet::SectionAlign::Center)
                    x = (m_layout.paperWidth - width) / 2;
                if (section.align == sheet::SectionAlign::Right)
                    x = m_layout.paperWidth - m_layout.marginRight - width;
                for (size_t i = 0; i < line.size(); ++i) {
                    const QFont f = printFont(line[i].font);
                    m_p.setFont(f);
                    m_p.setPen(toColor(line[i].font.color, Qt::black));
                    const QFontMetricsF fm(f, m_p.device());
                    // The baseline sits one descent above the bottom of the line's band, so the
                    // tallest run fills its band exactly.
                    drawMixed(m_p, fm, QPointF(x * m_k, (y + heights[li]) * m_k - fm.descent()),
                              utf8(line[i].text));
                    x += widths[i];
                }
                y += heights[li];
            }
        }
    }

    const sheet::Worksheet& m_ws;
    const sheet::PageLayout& m_layout;
    QPainter& m_p;
    double m_k;  // device pixels per point
    sheet::CellGeometry m_geometry;
    const sheet::TextMeasurer& m_fonts;
    std::vector<Merge> m_merges;
    std::unordered_set<uint64_t> m_covered;
    std::unordered_map<uint32_t, PlacedFont> m_fontsByStyle;
};

}  // namespace

// The face is the print family for the sheet's face name. The size is the font size times the
// scale, kept at 1 pt or more.
QFont printFont(const sheet::Font& f, double scale) {
    return faceFont(sheet::printFamily(f.name), f, std::max(1.0, f.size * scale));
}

namespace {

// For landscape, the layout's paper sizes are swapped. The margins are zero because the layout
// already places everything from the paper's corner.
QPageLayout paperOf(const sheet::Worksheet& ws, const sheet::PageLayout& layout) {
    const bool landscape = ws.pageSetup.orientation == sheet::Orientation::Landscape;
    const double w = landscape ? layout.paperHeight : layout.paperWidth;
    const double h = landscape ? layout.paperWidth : layout.paperHeight;
    return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// A sheet already laid out, borrowed.
class LaidOutSheet : public PrintDocument {
public:
    // The worksheet and layout are borrowed, so both must outlive the document.
    LaidOutSheet(const sheet::Worksheet& ws, const sheet::PageLayout& layout)
        : m_ws(ws), m_layout(layout) {}
    int pageCount() const override { return static_cast<int>(m_layout.pages.size()); }
    QPageLayout pageLayout() const override { return paperOf(m_ws, m_layout); }
    void paintPage(int index, QPainter& painter, double k) const override {
        app::paintPage(m_ws, m_layout, static_cast<size_t>(index), painter, k);
    }

private:
    const sheet::Worksheet& m_ws;
    const sheet::PageLayout& m_layout;
};

}  // namespace

void printSheet(const sheet::Worksheet& ws, const sheet::PageLayout& layout, QPrinter& printer) {
    // An empty layout throws before printDocument is given a document with no pages.
    if (layout.pages.empty()) throw frame::PortError("工作表“" + ws.name() + "”没有可打印的内容");
    printDocument(LaidOutSheet(ws, layout), printer);
}

void paintPage(const sheet::Worksheet& ws, const sheet::PageLayout& layout, size_t index,
               QPainter& painter, double devicePixelsPerPoint) {
    PageDrawer(ws, layout, painter, devicePixelsPerPoint).draw(layout.pages.at(index));
}

// The file name and the folder are copied as UTF-8 bytes.
sheet::LayoutContext layoutContextFor(const std::filesystem::path& file) {
    const QDateTime now = QDateTime::currentDateTime();
    sheet::LayoutContext ctx;
    const std::u8string name = file.filename().u8string();
    const std::u8string folder = file.parent_path().u8string();
    ctx.fileName.assign(name.begin(), name.end());
    ctx.filePath.assign(folder.begin(), folder.end());
    // The short date and time of a Chinese desktop.
    ctx.date = now.toString(QStringLiteral("yyyy/M/d")).toStdString();
    ctx.time = now.toString(QStringLiteral("H:mm")).toStdString();
    return ctx;
}

// m_ws points into the workbook owned by m_book, so it stays valid for the document's lifetime.
SheetDocument::SheetDocument(const std::filesystem::path& file, const std::string& sheetName)
    : m_book(sheet::openWorkbook(file)) {
    if (sheetName.empty()) {
        if (m_book->sheetCount() == 0) throw frame::PortError("工作簿中没有工作表");
        // The workbook's active-sheet index is clamped into range, so an out-of-range value falls
        // back to the first or last sheet.
        m_ws = &m_book->sheet(std::clamp(m_book->activeSheet, 0, m_book->sheetCount() - 1));
    } else {
        m_ws = m_book->sheetByName(sheetName);
        if (!m_ws) throw frame::PortError("工作簿中没有名为“" + sheetName + "”的工作表");
    }
    // Columns and text measured as the rows were fitted: as Excel on a Chinese desktop.
    m_layout = sheet::layoutPages(*m_ws, sheet::desktopFonts(), layoutContextFor(file));
    // A sheet with nothing to print is rejected here, so every SheetDocument has at least one
    // page.
    if (m_layout.pages.empty())
        throw frame::PortError("工作表“" + m_ws->name() + "”没有可打印的内容");
}

SheetDocument::~SheetDocument() = default;

int SheetDocument::pageCount() const {
    return static_cast<int>(m_layout.pages.size());
}

QPageLayout SheetDocument::pageLayout() const {
    return paperOf(*m_ws, m_layout);
}

void SheetDocument::paintPage(int index, QPainter& painter, double k) const {
    app::paintPage(*m_ws, m_layout, static_cast<size_t>(index), painter, k);
}

void printWorkbookSheet(const std::filesystem::path& file, const std::string& sheetName,
                        QPrinter& printer) {
    printDocument(SheetDocument(file, sheetName), printer);
}

void workbookToPdf(const std::filesystem::path& file, const QString& pdf,
                   const std::string& sheetName) {
    // The document is a temporary that lives only for this call. The QString path is converted
    // through UTF-8.
    writePdf(SheetDocument(file, sheetName), frame::pathFromUtf8(pdf.toStdString()));
}

}  // namespace tandorel::app
