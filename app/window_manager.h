#pragma once
// One instance of each tool window per program run. Showing a window that is open brings it
// to the front; showing one that was never opened or was closed builds it afresh and runs its
// start-up actions. What step 1 recorded lives in the session, so it survives the window.

#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

#include "app/tool_window_widget.h"
#include "frame/step_context.h"

namespace tandorel::app {

// A new window model of that kind, with its steps wired.
std::unique_ptr<frame::ToolWindow> makeWindowModel(frame::WindowKind kind, frame::Session& session);

class WindowManager : public QObject {
    Q_OBJECT
public:
    explicit WindowManager(frame::Session& session, QObject* parent = nullptr)
        : QObject(parent), m_session(session) {}
    ~WindowManager() override;

    ToolWindowWidget* show(frame::WindowKind kind);
    // The launcher, built by `make` (which must give a widget that deletes itself on
    // close); tool windows opened after this offer to show it again.
    void setLauncherFactory(std::function<QWidget*()> make) { m_makeLauncher = std::move(make); }
    // Shows the launcher, building it afresh when it was closed.
    QWidget* showLauncher();
    // The open window of that kind, or nullptr.
    ToolWindowWidget* window(frame::WindowKind kind) const;

private:
    frame::Session& m_session;
    std::array<QPointer<ToolWindowWidget>, 4> m_windows;
    std::function<QWidget*()> m_makeLauncher;
    QPointer<QWidget> m_launcher;
};

}  // namespace tandorel::app
