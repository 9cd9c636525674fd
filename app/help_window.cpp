/*
 * Builds the help window in code: a read-only monospaced text box holding the manual, plus Close
 * and Print buttons, all placed in twips at the window's DPI. The window filters the key presses
 * of its buttons and text box, so Esc closes it and Ctrl+P prints whichever child has the focus;
 * keyPressEvent covers the window itself. Printing turns the box's paragraphs back into CR LF
 * lines and hands them to frame::printManual with the three ports given at construction.
 * showHelpWindow makes a fresh, self-deleting window centred on the primary screen.
 */
#include "app/help_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "app/twips.h"
#include "app/ui_font.h"
#include "frame/help_text.h"

namespace tandorel::app {

namespace {

// Courier New where it exists; elsewhere a monospaced face whose Chinese glyphs are
// exactly two columns wide, so the boxed sections keep their right edge.
QFont manualFont() {
    QFont font;
    // Faces are tried in this order, so a system without Courier New falls to the CJK mono face
    // and then to DejaVu Sans Mono.
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Noto Sans Mono CJK SC"),
                      QStringLiteral("DejaVu Sans Mono")});
    // If none of the three faces exists, the hint still lets the font matcher choose some
    // monospaced face.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(10);
    font.setBold(false);
    return font;
}

}  // namespace

HelpWindow::HelpWindow(frame::Dialogs& dialogs, frame::Printer& printer, frame::Shell& shell,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_dialogs(dialogs),
      m_printer(printer),
      m_shell(shell) {
    setObjectName(QString::fromUtf8(kName));
    const double dpi = logicalDpiY();
    resize(twipsToPixels(9000, 8500, dpi));

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txt说明"));
    m_text->setGeometry(twipsToPixels(TwipRect{200, 200, 8600, 6900}, dpi));
    m_text->setFont(manualFont());
    m_text->setReadOnly(true);
    // Read-only text keeps a caret and takes the focus by tab, like the designed box.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFocusPolicy(Qt::StrongFocus);
    // NoWrap keeps each manual line on one row, so the fixed-width boxed sections keep their
    // columns; long lines scroll sideways instead.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QStringLiteral("cmd关闭"));
    close->setGeometry(twipsToPixels(TwipRect{7200, 7300, 1200, 400}, dpi));
    auto* print = new QPushButton(QStringLiteral("打印(&P)"), this);
    print->setObjectName(QStringLiteral("cmd打印"));
    print->setGeometry(twipsToPixels(TwipRect{5800, 7300, 1200, 400}, dpi));
    for (QPushButton* b : {close, print}) {
        b->setFont(uiFont());
        // Filtering the buttons and, below, the text box sends their key presses through handleKey
        // before the child sees them.
        b->installEventFilter(this);
    }
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(print, &QPushButton::clicked, this, &HelpWindow::print);
    m_text->installEventFilter(this);

    // One paragraph per CR LF line; a stray CR would show as a blank glyph.
    QString manual = QString::fromStdString(frame::manualText());
    manual.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->setPlainText(manual);
    // Starts with the caret at the top and nothing selected.
    clearSelection();
    setWindowTitle(QString::fromUtf8(kCaption));
}

void HelpWindow::print() {
    // The box holds paragraphs; the printed text has the manual's own CR LF line ends.
    QString text = m_text->toPlainText();
    // Each paragraph break goes back to CR LF, so "a\nb" prints as "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    frame::printManual(m_dialogs, m_printer, m_shell, text.toStdString());
}

void HelpWindow::clearSelection() {
    QTextCursor cursor = m_text->textCursor();
    // setPosition with the default MoveAnchor also moves the anchor, which drops any selection.
    cursor.setPosition(0);
    m_text->setTextCursor(cursor);
}

bool HelpWindow::handleKey(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_P && mods == Qt::ControlModifier) {
        print();
        return true;
    }
    return false;
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event)) QWidget::keyPressEvent(event);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key, so the focused child never receives an Esc or Ctrl+P that
    // was handled here.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
    // Every time the text box gains the focus, its caret returns to the start.
    if (watched == m_text && event->type() == QEvent::FocusIn) clearSelection();
    return QWidget::eventFilter(watched, event);
}

HelpWindow* showHelpWindow(frame::Dialogs& dialogs, frame::Printer& printer, frame::Shell& shell) {
    auto* window = new HelpWindow(dialogs, printer, shell);
    // Closing by Esc or by the Close button therefore deletes the window, so each opening builds a
    // new one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centres on the screen's full geometry; on a screen 1920 wide at x 0, a window 600 wide
        // lands at x 660.
        window->move(area.x() + (area.width() - window->width()) / 2,
                     area.y() + (area.height() - window->height()) / 2);
    }
    window->show();
    return window;
}

}  // namespace tandorel::app
