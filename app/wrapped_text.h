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

// The lines `text` wraps into at `width` in `font` (LF starts a new paragraph).
QStringList wrappedLines(const QString& text, const QFont& font, qreal width);
// True when a paragraph of `text` wraps with one character alone on its last line
// (punctuation such as a closing bracket does not keep it company).
bool leavesLoneCharacter(const QString& text, const QFont& font, qreal width);

// Pixels a caption keeps free from each side of the button's contents.
inline constexpr int kCaptionPadding = 3;

// How a step button draws its caption: in `area`, the lines centred one em apart. The
// button's font where its lines fit with no character alone on the last line; else the
// largest smaller font down to 8 pt that does; failing that, at 8 pt a narrower wrapping
// width that takes a neighbour along. The button keeps its designed size.
struct CaptionLayout {
    QFont font;
    QRect area;
    QStringList lines;
};
CaptionLayout layoutCaption(const QString& text, const QFont& font, const QRect& contents);

class WrappedButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    // The caption as paintEvent draws it.
    CaptionLayout captionLayout() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One line, elided at the end when the text is longer than the label; the full text
// is then its tool tip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // The text as shown.
    QString shownText() const;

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
