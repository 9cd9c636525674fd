#pragma once
// Buttons and labels that wrap their caption to their width, as the designs expect: a step
// button's caption is often wider than the button and runs on over two or three lines. The
// line step is the font's em, as in 宋体, not the face's own line gap: CJK faces such as
// Noto CJK carry a gap that would push the second line of a two-line label out of it.

#include <QLabel>
#include <QPushButton>

namespace tandorel::app {

// Draws `text` wrapped to `rect` (lines break at LF and where the line-breaking rules allow;
// between CJK characters they always do), aligned as `alignment` says.
void paintWrappedText(QPainter& painter, const QRect& rect, const QString& text,
                      Qt::Alignment alignment);

class WrappedButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class WrappedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tandorel::app
