/*
 * Breaks text into lines with QTextLayout and paints them one em apart, and picks a font size and
 * wrapping width for step-button captions so that no wrapped last line stands alone. breakLines is
 * the shared core: wrappedLines and leavesLoneCharacter read its output, fits adds height and
 * width checks, and layoutCaption searches sizes and widths through fits. The button lets the
 * style paint its frame without text and then paints its own caption layout.
 */
#include "app/wrapped_text.h"

#include <QFontInfo>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <algorithm>
#include <vector>

namespace tandorel::app {

namespace {

struct LinePiece {
    QString text;
    qreal width;
};

std::vector<LinePiece> breakLines(const QString& text, const QFont& font, qreal width) {
    std::vector<LinePiece> lines;
    // Each LF-separated paragraph is laid out on its own, so a hard break always starts a new
    // line.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Blanks left at the break point are trimmed from the stored text.
            lines.push_back({paragraph.mid(line.textStart(), line.textLength()).trimmed(),
                             line.naturalTextWidth()});
            any = true;
        }
        layout.endLayout();
        // When a paragraph yields no line, an empty entry still keeps its place in the count.
        if (!any) lines.push_back({QString(), 0});
    }
    return lines;
}

// A last line with at most one character that is not punctuation or a blank.
bool isLone(const QString& line) {
    int letters = 0;
    for (const QChar c : line)
        if (!c.isPunct() && !c.isSpace() && !c.isSymbol()) ++letters;
    // A line with no letters at all also counts, e.g. a last line holding only "）".
    return letters <= 1;
}

int emOf(const QFont& font) {
    return QFontInfo(font).pixelSize();
}

}  // namespace

QStringList wrappedLines(const QString& text, const QFont& font, qreal width) {
    QStringList out;
    for (const LinePiece& line : breakLines(text, font, width)) out << line.text;
    return out;
}

bool leavesLoneCharacter(const QString& text, const QFont& font, qreal width) {
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        const std::vector<LinePiece> lines = breakLines(paragraph, font, width);
        // A paragraph that fits on one line is never flagged, however short it is.
        if (lines.size() > 1 && isLone(lines.back().text)) return true;
    }
    return false;
}

namespace {

// Every line within `area`'s width, all of them within its height, none left alone.
bool fits(const QString& text, const QFont& font, qreal width, const QRect& area) {
    const std::vector<LinePiece> lines = breakLines(text, font, width);
    // Height check: three lines at a 12 px em need at least 36 px of area height.
    if (static_cast<qreal>(lines.size()) * emOf(font) > area.height()) return false;
    const QFontMetricsF metrics(font);
    for (const LinePiece& line : lines)
        if (metrics.horizontalAdvance(line.text) > area.width()) return false;
    return !leavesLoneCharacter(text, font, width);
}

}  // namespace

CaptionLayout layoutCaption(const QString& text, const QFont& font, const QRect& contents) {
    const QRect area = contents.adjusted(kCaptionPadding, 0, -kCaptionPadding, 0);
    const qreal width = area.width();
    const auto layout = [&](const QFont& f, qreal w) {
        return CaptionLayout{f, area, wrappedLines(text, f, w)};
    };
    if (fits(text, font, width, area)) return layout(font, width);
    // A font sized in pixels reports a point size of -1, so the resolved point size is used
    // instead.
    const qreal start = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    QFont smaller = font;
    // Steps down by half a point: from 10 pt it tries 9.5, 9, and so on down to 8, and stops at
    // the first size that fits.
    for (qreal points = start - 0.5; points >= 8; points -= 0.5) {
        smaller.setPointSizeF(points);
        if (fits(text, smaller, width, area)) return layout(smaller, width);
    }
    // Still alone at 8 pt: wrap a little earlier so that the last line gets company.
    smaller.setPointSizeF(std::min<qreal>(8, start));
    // Tries each width down to just over half: at 100 px, from 99 to 51. When none fits, the
    // caption is laid out at the full width anyway.
    for (qreal narrower = width - 1; narrower > width / 2; narrower -= 1)
        if (fits(text, smaller, narrower, area)) return layout(smaller, narrower);
    return layout(smaller, width);
}

namespace {

// Lines one em apart, as 宋体 sets them: the designs count on it.
void paintLines(QPainter& painter, const QRect& rect, const QStringList& lines,
                Qt::Alignment alignment) {
    const QFontMetricsF metrics(painter.font());
    const int em = emOf(painter.font());
    const qreal step = em;
    const qreal height = step * static_cast<qreal>(lines.size());
    qreal top = rect.top();
    if (alignment & Qt::AlignVCenter) top += (rect.height() - height) / 2;
    // CJK glyphs fill the em box with about an eighth of it below the baseline.
    const qreal baselineInLine = em * 0.88;

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qreal lineWidth = metrics.horizontalAdvance(lines[i]);
        qreal x = rect.left();
        if (alignment & Qt::AlignHCenter) x += (rect.width() - lineWidth) / 2;
        if (alignment & Qt::AlignRight) x += rect.width() - lineWidth;
        painter.drawText(QPointF(x, top + step * static_cast<qreal>(i) + baselineInLine), lines[i]);
    }
}

}  // namespace

void paintWrappedText(QPainter& painter, const QRect& rect, const QString& text,
                      Qt::Alignment alignment) {
    // Wraps with the painter's current font, so the font must be set before this call.
    paintLines(painter, rect, wrappedLines(text, painter.font(), rect.width()), alignment);
}

CaptionLayout WrappedButton::captionLayout() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    return layoutCaption(text(), font(), contents);
}

void WrappedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The text is cleared so that the style draws only the button itself; the caption follows in
    // its own layout.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const CaptionLayout caption = captionLayout();
    painter.setFont(caption.font);
    paintLines(painter, caption.area, caption.lines, Qt::AlignCenter);
}

QString ElidedLabel::shownText() const {
    return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    const QString shown = shownText();
    // The whole text stays one hover away when it does not fit.
    const QString tip = shown == text() ? QString() : text();
    // The tool tip is set only when it changes, not on every repaint.
    if (toolTip() != tip) setToolTip(tip);
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    // TextSingleLine draws line breaks in the text as spaces.
    painter.drawText(contentsRect(), static_cast<int>(alignment() | Qt::TextSingleLine), shown);
}

void WrappedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    paintWrappedText(painter, contentsRect(), text(), alignment());
}

}  // namespace tandorel::app
