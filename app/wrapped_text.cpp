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
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.push_back({paragraph.mid(line.textStart(), line.textLength()).trimmed(),
                             line.naturalTextWidth()});
            any = true;
        }
        layout.endLayout();
        if (!any) lines.push_back({QString(), 0});
    }
    return lines;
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
        if (lines.size() > 1 && lines.back().text.size() == 1) return true;
    }
    return false;
}

CaptionFit fitCaption(const QString& text, const QFont& font, qreal width) {
    if (!leavesLoneCharacter(text, font, width)) return {font, width};
    const qreal start = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    QFont smaller = font;
    for (qreal points = start - 0.5; points >= 8; points -= 0.5) {
        smaller.setPointSizeF(points);
        if (!leavesLoneCharacter(text, smaller, width)) return {smaller, width};
    }
    // Still alone at 8 pt: wrap a little earlier so that the last line gets company.
    smaller.setPointSizeF(std::min<qreal>(8, start));
    for (qreal narrower = width - 1; narrower > width / 2; narrower -= 1)
        if (!leavesLoneCharacter(text, smaller, narrower)) return {smaller, narrower};
    return {font, width};
}

void paintWrappedText(QPainter& painter, const QRect& rect, const QString& text,
                      Qt::Alignment alignment) {
    const QFont& font = painter.font();
    const QFontMetricsF metrics(font);
    const int em = QFontInfo(font).pixelSize();
    // One em per line, as 宋体 sets its lines: the designs count on it.
    const qreal step = em;
    const std::vector<LinePiece> lines = breakLines(text, font, rect.width());

    const qreal height = step * static_cast<qreal>(lines.size());
    qreal top = rect.top();
    if (alignment & Qt::AlignVCenter) top += (rect.height() - height) / 2;
    // CJK glyphs fill the em box with about an eighth of it below the baseline.
    const qreal baselineInLine = em * 0.88;

    for (size_t i = 0; i < lines.size(); ++i) {
        const qreal lineWidth = metrics.horizontalAdvance(lines[i].text);
        qreal x = rect.left();
        if (alignment & Qt::AlignHCenter) x += (rect.width() - lineWidth) / 2;
        if (alignment & Qt::AlignRight) x += rect.width() - lineWidth;
        painter.drawText(QPointF(x, top + step * static_cast<qreal>(i) + baselineInLine),
                         lines[i].text);
    }
}

void WrappedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const CaptionFit fit = fitCaption(text(), font(), contents.width());
    const int narrower = contents.width() - static_cast<int>(fit.width);
    contents.adjust(narrower / 2, 0, -(narrower - narrower / 2), 0);
    painter.setFont(fit.font);
    paintWrappedText(painter, contents, text(), Qt::AlignCenter);
}

void WrappedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    paintWrappedText(painter, contentsRect(), text(), alignment());
}

}  // namespace tandorel::app
