#pragma once
// 使用说明: the help window with the user manual, read-only, printable. Reached from the
// launcher's menu and F1 in every window; it keeps no state, so each opening is fresh.

#include <QWidget>

#include "frame/ports.h"

class QPlainTextEdit;
class QPushButton;

namespace tandorel::app {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow(frame::Dialogs& dialogs, frame::Printer& printer, frame::Shell& shell,
               QWidget* parent = nullptr);

    static constexpr const char* kName = "使用说明";
    static constexpr const char* kCaption = "Corvelle-E店通 盘点系统使用说明";

    QPlainTextEdit* textBox() const { return m_text; }
    void print();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Esc and Ctrl+P work wherever the focus is in the window; true when handled.
    bool handleKey(const QKeyEvent* event);
    void clearSelection();

    frame::Dialogs& m_dialogs;
    frame::Printer& m_printer;
    frame::Shell& m_shell;
    QPlainTextEdit* m_text = nullptr;
};

// Opens a new help window, centred on the screen, deleted when closed.
HelpWindow* showHelpWindow(frame::Dialogs& dialogs, frame::Printer& printer, frame::Shell& shell);

}  // namespace tandorel::app
