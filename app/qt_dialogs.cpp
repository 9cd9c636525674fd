/*
 * Implements frame::Dialogs with Qt's message and input boxes: each frame box is translated into a
 * QMessageBox or QInputDialog with the matching icon, buttons and title, and the answer is
 * translated back into frame's terms. Texts pass through toDisplayText for their line ends.
 */
#include "app/qt_dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace tandorel::app {

namespace {

QString titleOf(const std::string& title) {
    // An empty title shows the program's title.
    return QString::fromStdString(title.empty() ? std::string(frame::kAppTitle) : title);
}

QMessageBox::Icon iconOf(frame::BoxIcon icon) {
    switch (icon) {
        case frame::BoxIcon::Information:
            return QMessageBox::Information;
        case frame::BoxIcon::Warning:
            return QMessageBox::Warning;
        case frame::BoxIcon::Error:
            return QMessageBox::Critical;
        case frame::BoxIcon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(frame::BoxButtons buttons) {
    switch (buttons) {
        case frame::BoxButtons::Ok:
            return QMessageBox::Ok;
        case frame::BoxButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case frame::BoxButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

}  // namespace

QString toDisplayText(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

QWidget* QtDialogs::parentWidget() const {
    // The QPointer turns null once the given parent is destroyed, and the box then falls back to
    // the active window.
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

frame::BoxAnswer QtDialogs::message(const frame::MessageBox& box) {
    QMessageBox mb(iconOf(box.icon), titleOf(box.title), toDisplayText(box.text),
                   buttonsOf(box.buttons), parentWidget());
    // Plain text, so a message holding < or & is shown as written and not read as markup.
    mb.setTextFormat(Qt::PlainText);
    // Escape and the close box answer Cancel where the box offers it, and No in a Yes/No box.
    if (box.buttons == frame::BoxButtons::YesNoCancel) mb.setEscapeButton(QMessageBox::Cancel);
    if (box.buttons == frame::BoxButtons::YesNo) mb.setEscapeButton(QMessageBox::No);
    switch (mb.exec()) {
        case QMessageBox::Yes:
            return frame::BoxAnswer::Yes;
        case QMessageBox::No:
            return frame::BoxAnswer::No;
        case QMessageBox::Cancel:
            return frame::BoxAnswer::Cancel;
        // Any other result, such as Ok or closing an Ok box, counts as Cancel in a Yes/No/Cancel
        // box and as Ok otherwise.
        default:
            return box.buttons == frame::BoxButtons::YesNoCancel ? frame::BoxAnswer::Cancel
                                                                 : frame::BoxAnswer::Ok;
    }
}

std::optional<std::string> QtDialogs::input(const frame::InputBox& box) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parentWidget(), titleOf(box.title), toDisplayText(box.prompt),
                              QLineEdit::Normal, QString::fromStdString(box.defaultText), &ok);
    // ok is false when the box was cancelled; an accepted empty field gives an empty string, not
    // nullopt.
    if (!ok) return std::nullopt;
    return answer.toStdString();
}

}  // namespace tandorel::app
