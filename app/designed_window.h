#pragma once
// Builds a window and its controls from its design: caption, client size, title-bar boxes,
// and every control with its name, text and place, scaled to the screen's logical DPI.

#include <QWidget>

#include "app/window_designs.h"

namespace tandorel::app {

void buildWindow(QWidget* window, const WindowDesign& design);

// The named control of a built window (searching frames too), or nullptr.
template <typename W>
W* control(const QWidget* window, const char* name) {
    return window->findChild<W*>(QString::fromUtf8(name));
}

}  // namespace tandorel::app
