#pragma once
// One instance of each tool window per program run. Showing a window that is open brings it
// to the front; showing one that was never opened or was closed builds it afresh and runs its
// start-up actions. What step 1 recorded lives in the session, so it survives the window.

#include <QObject>
#include <QPointer>
#include <array>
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
    // The open window of that kind, or nullptr.
    ToolWindowWidget* window(frame::WindowKind kind) const;

private:
    frame::Session& m_session;
    std::array<QPointer<ToolWindowWidget>, 4> m_windows;
};

}  // namespace tandorel::app
