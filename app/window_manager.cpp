/*
 * Keeps at most one widget per tool-window kind in a four-slot array indexed by the kind's value.
 * show builds the model and widget on first use or after a close, and otherwise brings the
 * existing widget to the front. Each widget's closed signal empties its slot, so the next show
 * builds afresh; the launcher is kept the same way and rebuilt by its factory once it has gone.
 */
#include "app/window_manager.h"

#include "archive/archive_window.h"
#include "countsheet_xr/countsheet_window.h"
#include "stocktake_edt/edt_window.h"
#include "stocktake_xr/xr_window.h"

namespace tandorel::app {

namespace {

void bringToFront(QWidget* w) {
    // A minimized window is restored first, since show and raise alone leave it minimized.
    if (w->isMinimized()) w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace

std::unique_ptr<frame::ToolWindow> makeWindowModel(frame::WindowKind kind,
                                                   frame::Session& session) {
    switch (kind) {
        case frame::WindowKind::Edt:
            return std::make_unique<edt::EdtWindow>(session);
        case frame::WindowKind::Xr:
            return std::make_unique<xr::XrWindow>(session);
        case frame::WindowKind::CountSheet:
            return std::make_unique<countsheet::CountSheetWindow>(session);
        case frame::WindowKind::Archive:
            return std::make_unique<archive::ArchiveWindow>(session);
    }
    // Reached only for a value outside the listed kinds.
    return nullptr;
}

WindowManager::~WindowManager() {
    // The windows use the session, which may go before the widgets would otherwise.
    for (QPointer<ToolWindowWidget>& w : m_windows) delete w.data();
}

ToolWindowWidget* WindowManager::show(frame::WindowKind kind) {
    QPointer<ToolWindowWidget>& slot = m_windows[static_cast<size_t>(kind)];
    if (slot.isNull()) {
        slot = new ToolWindowWidget(makeWindowModel(kind, m_session));
        // Only windows built after a launcher factory is set get the opener.
        if (m_makeLauncher) slot->setLauncherOpener([this] { showLauncher(); });
        connect(slot.data(), &ToolWindowWidget::closed, this, [this](ToolWindowWidget* w) {
            for (QPointer<ToolWindowWidget>& s : m_windows) {
                // The slot is found by pointer, and emptying it makes the next show build a new
                // window.
                if (s == w) s.clear();
            }
        });
    }
    ToolWindowWidget* w = slot.data();
    bringToFront(w);
    return w;
}

QWidget* WindowManager::showLauncher() {
    if (m_launcher.isNull()) {
        if (!m_makeLauncher) return nullptr;
        m_launcher = m_makeLauncher();
    }
    QWidget* w = m_launcher.data();
    bringToFront(w);
    return w;
}

ToolWindowWidget* WindowManager::window(frame::WindowKind kind) const {
    return m_windows[static_cast<size_t>(kind)].data();
}

}  // namespace tandorel::app
