#pragma once
// The launcher: four buttons, one per tool window, and nothing else of its own.

#include <QWidget>
#include <functional>

#include "frame/window_kind.h"

namespace tandorel::app {

class Launcher : public QWidget {
    Q_OBJECT
public:
    using ShowWindow = std::function<void(frame::WindowKind)>;
    explicit Launcher(ShowWindow showWindow, QWidget* parent = nullptr);

private:
    ShowWindow m_showWindow;
};

}  // namespace tandorel::app
