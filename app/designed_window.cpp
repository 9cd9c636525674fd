/*
 * Turns a window design into live Qt widgets. buildWindow sets the window's name, caption,
 * title-bar flags and size from the design, then makeControl creates one widget per control and
 * places it. Every size and place goes through twipsToPixels at the window's logical vertical DPI.
 * A control whose design names a container is parented to the QGroupBox of that name, found with
 * control<>, so each frame must exist before its contents; the two passes over the controls make
 * sure of that.
 */
#include "app/designed_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "app/qt_dialogs.h"
#include "app/wrapped_text.h"

namespace tandorel::app {

namespace {

// Returns a new widget of the control's kind, parented to the window or its frame; a kind outside
// the switch gives nullptr.
QWidget* makeControl(const ControlDesign& c, QWidget* parent) {
    const QString text = toDisplayText(c.text);
    switch (c.kind) {
        case ControlKind::Button:
            return new WrappedButton(text, parent);
        case ControlKind::Label: {
            auto* label = new WrappedLabel(text, parent);
            // Plain text, so a caption with markup characters shows them as typed instead of as
            // rich text.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::Frame:
            return new QGroupBox(text, parent);
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            // Editable so the designed text shows in the edit field; NoInsert keeps Enter from
            // adding the typed text to the list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setEditText(text);
            return combo;
        }
        case ControlKind::TextBox:
            return new QLineEdit(text, parent);
        case ControlKind::ListBox: {
            // A list box of plain one-line texts; its owner gives it its model.
            auto* list = new QListView(parent);
            list->setUniformItemSizes(true);
            list->setEditTriggers(QAbstractItemView::NoEditTriggers);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            return list;
        }
    }
    return nullptr;
}

}  // namespace

void buildWindow(QWidget* window, const WindowDesign& design) {
    // The vertical DPI scales both axes, so horizontal and vertical twips become pixels at the
    // same rate.
    const double dpi = window->logicalDpiY();
    window->setObjectName(QString::fromUtf8(design.name));
    window->setWindowTitle(QString::fromUtf8(design.caption));

    // With CustomizeWindowHint only the listed hints give title-bar buttons; the maximize button
    // is added below only when the design asks for it.
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                            Qt::CustomizeWindowHint;
    const QSize size = twipsToPixels(design.widthTwips, design.heightTwips, dpi);
    if (design.maximizeBox) {
        flags |= Qt::WindowMaximizeButtonHint;
        window->resize(size);
    } else {
        // Without a maximize box the window keeps its designed size.
        window->setFixedSize(size);
    }
    window->setWindowFlags(flags);

    // Frames first: a control that the design places over a frame but on the window must
    // stay in front of it.
    for (const bool frames : {true, false}) {
        for (const ControlDesign& c : design.controls) {
            // The first pass makes only frames and the second only the rest; a label in frame X
            // therefore finds X already built.
            if ((c.kind == ControlKind::Frame) != frames) continue;
            QWidget* parent = window;
            // findChild searches the whole tree, so a frame inside a frame also resolves, provided
            // the outer one comes earlier in the list.
            if (c.container != nullptr) parent = control<QGroupBox>(window, c.container);
            Q_ASSERT(parent != nullptr);
            QWidget* w = makeControl(c, parent);
            w->setObjectName(QString::fromUtf8(c.name));
            w->setGeometry(twipsToPixels(c.rect, dpi));
        }
    }
}

}  // namespace tandorel::app
