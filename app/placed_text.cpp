#include "app/placed_text.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "sheet/font_metrics.h"

namespace tandorel::app {

QFont faceFont(const std::string& family, const sheet::Font& f, double points) {
    QFont font;
    font.setFamilies(
        {QString::fromStdString(family), QString::fromStdString(sheet::chineseFallbackFamily())});
    font.setPointSizeF(std::max(0.5, points));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setStrikeOut(f.strike);
    font.setUnderline(f.underline != sheet::Underline::None);
    // Advances as the face designs them: the advances are fractional points.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

namespace {

// Chinese characters, digits and other characters go in separate runs. Shaped together
// with letters, the digits of the CJK faces take contextual glyph forms that the PDF
// writer cannot map back to characters: they would print but not extract.
int runClass(char32_t c) {
    if (c >= 0x2E80) return 0;
    return QChar::isDigit(c) ? 1 : 2;
}

}  // namespace

PlacedFont::PlacedFont(const sheet::Font& font, double scale, QPaintDevice* device, double k)
    : m_narrowMetrics(QFont()), m_wideMetrics(QFont()) {
    const sheet::PrintFaces faces = sheet::printFaces(font);
    m_narrow = faceFont(faces.narrow, font, faces.size * scale);
    m_wide = faces.wide == faces.narrow ? m_narrow : faceFont(faces.wide, font, faces.size * scale);
    m_narrowMetrics = QFontMetricsF(m_narrow, device);
    m_wideMetrics = QFontMetricsF(m_wide, device);
    m_em = faces.size * scale * k;
    m_emLines = faces.emLines;
}

PlacedFont::PlacedFont(const QFont& font, QPaintDevice* device, double k)
    : m_narrow(font),
      m_wide(font),
      m_narrowMetrics(font, device),
      m_wideMetrics(font, device),
      m_em(font.pointSizeF() * k) {}

double PlacedFont::baselineIn(double lineHeight) const {
    // The em box of a CJK face runs from 0.88 em above the baseline to 0.12 below.
    if (m_emLines) return (lineHeight - m_em) / 2 + 0.88 * m_em;
    const double ascent = m_narrowMetrics.ascent(), descent = m_narrowMetrics.descent();
    return lineHeight * ascent / std::max(1e-9, ascent + descent);
}

void PlacedFont::draw(QPainter& painter, QPointF at, const QString& text,
                      const std::vector<double>& advances) const {
    struct Char {
        qsizetype pos, len;
        double slot;
        bool wide;
        int cls;
    };
    std::vector<Char> chars;
    chars.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text[i].unicode();
        qsizetype len = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            len = 2;
        }
        const size_t k = chars.size();
        const double slot = k < advances.size() ? advances[k] : 0;
        chars.push_back({i, len, slot, slot > 0.75 * m_em, runClass(c)});
        i += len;
    }

    const QFont* current = nullptr;
    double x = at.x();
    for (size_t a = 0; a < chars.size();) {
        size_t b = a + 1;
        while (b < chars.size() && chars[b].wide == chars[a].wide && chars[b].cls == chars[a].cls)
            ++b;
        const QFont& font = chars[a].wide ? m_wide : m_narrow;
        const QFontMetricsF& fm = chars[a].wide ? m_wideMetrics : m_narrowMetrics;
        if (current != &font) {
            painter.setFont(font);
            current = &font;
        }
        double room = 0;
        for (size_t k = a; k < b; ++k) room += chars[k].slot;
        const QString run =
            text.mid(chars[a].pos, chars[b - 1].pos + chars[b - 1].len - chars[a].pos);
        // A hundredth of an em over a whole run does not show.
        if (std::abs(fm.horizontalAdvance(run) - room) <= 0.01 * m_em) {
            painter.drawText(QPointF(x, at.y()), run);
            x += room;
        } else {
            for (size_t k = a; k < b; ++k) {
                const QString one = text.mid(chars[k].pos, chars[k].len);
                const double own = fm.horizontalAdvance(one);
                painter.drawText(QPointF(x + (chars[k].slot - own) / 2, at.y()), one);
                x += chars[k].slot;
            }
        }
        a = b;
    }
}

}  // namespace tandorel::app
