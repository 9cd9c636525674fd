#pragma once
// The launcher: four buttons, one per tool window, and a menu that opens the manual.

#include <QWidget>
#include <functional>

#include "frame/window_kind.h"

class QMenu;

namespace tandorel::app {

class Launcher : public QWidget {
    Q_OBJECT
public:
    using ShowWindow = std::function<void(frame::WindowKind)>;
    // `showHelp` opens the help window (menu entry 使用说明 and F1); may stay empty.
    explicit Launcher(ShowWindow showWindow, std::function<void()> showHelp = {},
                      QWidget* parent = nullptr);

    // The launcher's menu as a right click shows it.
    QMenu* buildContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ShowWindow m_showWindow;
    std::function<void()> m_showHelp;
};

}  // namespace tandorel::app
