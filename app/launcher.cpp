/*
 * Builds the launcher from its design and connects each button listed in kButtons, found by its
 * object name, to the tool window it opens through the ShowWindow callback. F1 and the right-click
 * menu both run the optional help callback.
 */
#include "app/launcher.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include "app/designed_window.h"

namespace tandorel::app {

namespace {

struct LauncherButton {
    const char* name;
    frame::WindowKind shows;
};

// The names must match the object names in launcherDesign(); a missing one trips the assert in the
// constructor.
constexpr LauncherButton kButtons[] = {
    {"E店通盘点", frame::WindowKind::Edt},
    {"星锐盘点", frame::WindowKind::Xr},
    {"库存盘点单处理", frame::WindowKind::CountSheet},
    {"门店商品档案处理", frame::WindowKind::Archive},
};

}  // namespace

Launcher::Launcher(ShowWindow showWindow, std::function<void()> showHelp, QWidget* parent)
    : QWidget(parent), m_showWindow(std::move(showWindow)), m_showHelp(std::move(showHelp)) {
    buildWindow(this, launcherDesign());
    for (const LauncherButton& b : kButtons) {
        auto* button = control<QPushButton>(this, b.name);
        Q_ASSERT(button != nullptr);
        // Captured by value, so each button keeps its own kind after the loop moves on.
        const frame::WindowKind kind = b.shows;
        connect(button, &QPushButton::clicked, this, [this, kind] { m_showWindow(kind); });
    }
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        // Checked here because showHelp may be empty.
        if (m_showHelp) m_showHelp();
    });
}

QMenu* Launcher::buildContextMenu() {
    auto* menu = new QMenu(this);
    // The menu deletes itself once closed, so each right click gets a fresh one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* help = menu->addAction(QStringLiteral("使用说明"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    // Disabled when there is no help callback, so the handler below runs only when one is set.
    help->setEnabled(static_cast<bool>(m_showHelp));
    connect(help, &QAction::triggered, this, [this] { m_showHelp(); });
    return menu;
}

void Launcher::contextMenuEvent(QContextMenuEvent* event) {
    buildContextMenu()->popup(event->globalPos());
}

}  // namespace tandorel::app
