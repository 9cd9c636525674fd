#pragma once
// The design of every window of the program: caption, client size and each control with its
// name, kind, design-time text and place in twips. Names are the controls' own names; the
// widgets carry them as object names so that code and tests find a control by the name the
// users' documentation uses.

#include <span>

#include "app/twips.h"
#include "frame/window_kind.h"

namespace tandorel::app {

enum class ControlKind { Button, Label, Frame, ComboBox, TextBox, ListBox };

struct ControlDesign {
    ControlKind kind;
    const char* name;
    const char* text;       // design-time caption or text; lines separated by CR LF
    TwipRect rect;          // relative to the container
    const char* container;  // name of the enclosing frame; nullptr = the window
};

struct WindowDesign {
    const char* name;
    const char* caption;
    int widthTwips;
    int heightTwips;
    bool maximizeBox;
    std::span<const ControlDesign> controls;
    // Controls that mirror the window's state; nullptr where the window has none.
    const char* selector = nullptr;
    const char* nameBox = nullptr;
    const char* logList = nullptr;
    const char* statusLabel = nullptr;
};

const WindowDesign& launcherDesign();
const WindowDesign& toolWindowDesign(frame::WindowKind kind);

}  // namespace tandorel::app
