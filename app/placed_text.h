#pragma once
// Printed text whose every character sits where the sheet measure put it. Rows are fitted
// and text is wrapped with the metrics of the face a sheet names (for 宋体: half an em for
// a digit, one em for a Chinese character); the face that draws it here may be a stand-in
// with other advances. Drawing each character at its measured place keeps what fitted one
// line on one line, and a wrapped line inside its cell.

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <vector>

#include "sheet/model.h"

class QPainter;
class QPaintDevice;

namespace tandorel::app {

// `family` at `points` with the style of `f`, the Chinese fallback behind it, glyphs at
// the advances the face designs (no hinting, no kerning).
QFont faceFont(const std::string& family, const sheet::Font& f, double points);

class PlacedFont {
public:
    // `font` drawn `scale` times its size on `device`, `k` device pixels to a point.
    PlacedFont(const sheet::Font& font, double scale, QPaintDevice* device, double k);
    // One Qt font for every character, lines as tall as its ascent plus descent.
    PlacedFont(const QFont& font, QPaintDevice* device, double k);

    // Draws `text` from `baselineStart` (device pixels), one advance (device pixels) per
    // code point: a run whose own glyph advances add up to its measured ones is drawn
    // whole, any other character centred in its measured room.
    void draw(QPainter& painter, QPointF baselineStart, const QString& text,
              const std::vector<double>& advances) const;

    // Where the baseline of a line `lineHeight` device pixels tall lies below its top.
    double baselineIn(double lineHeight) const;

    const QFont& narrowFont() const { return m_narrow; }

private:
    QFont m_narrow, m_wide;
    QFontMetricsF m_narrowMetrics, m_wideMetrics;
    double m_em = 0;  // device pixels
    bool m_emLines = false;
};

}  // namespace tandorel::app
