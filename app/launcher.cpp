#include "app/launcher.h"

#include <QPushButton>

#include "app/designed_window.h"

namespace tandorel::app {

namespace {

struct LauncherButton {
    const char* name;
    frame::WindowKind shows;
};

constexpr LauncherButton kButtons[] = {
    {"E店通盘点", frame::WindowKind::Edt},
    {"星锐盘点", frame::WindowKind::Xr},
    {"库存盘点单处理", frame::WindowKind::CountSheet},
    {"门店商品档案处理", frame::WindowKind::Archive},
};

}  // namespace

Launcher::Launcher(ShowWindow showWindow, QWidget* parent)
    : QWidget(parent), m_showWindow(std::move(showWindow)) {
    buildWindow(this, launcherDesign());
    for (const LauncherButton& b : kButtons) {
        auto* button = control<QPushButton>(this, b.name);
        Q_ASSERT(button != nullptr);
        const frame::WindowKind kind = b.shows;
        connect(button, &QPushButton::clicked, this, [this, kind] { m_showWindow(kind); });
    }
}

}  // namespace tandorel::app
