#pragma once
// The model of a tool window, without any widget: caption, buttons, store selector,
// run log, status label and the start-up actions. The Qt layer and the headless
// runner both drive this model, so a step built once runs in both.
//
// A window model is used by one thread at a time: the desktop runs its steps on a worker
// thread and mirrors the model through the observers, which may therefore be called on
// that thread. press() ignores a button pressed while a step of this window runs: two
// steps never run at once, whoever asks.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/run_log.h"
#include "frame/step_context.h"
#include "frame/store_selector.h"
#include "frame/window_kind.h"

namespace tandorel::frame {

struct Button {
    std::string name;     // control name
    std::string caption;  // current caption (lines separated by CR LF)
    int step = 0;         // the number the caption starts with; 0 when it has none
};

class ToolWindow {
public:
    ToolWindow(Session& session, WindowKind kind, std::string name, std::string caption,
               std::vector<Button> buttons);
    virtual ~ToolWindow() = default;
    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;

    WindowKind kind() const { return m_kind; }
    const std::string& name() const { return m_name; }        // window name
    const std::string& caption() const { return m_caption; }  // title bar
    const std::vector<Button>& buttons() const { return m_buttons; }
    // By control name, or by the step number on its caption ("1", "14").
    const Button* findButton(std::string_view nameOrStep) const;

    StoreSelector& selector() { return m_selector; }
    StatusLabel& status() { return m_status; }
    virtual RunLog& runLog() = 0;
    Session& session() { return m_session; }
    StoreState& store() { return m_session.store(m_kind); }

    // The window's load. Call once, after connecting the observers.
    virtual void startUp() = 0;
    // The window is closing (the count-sheet window cleans up here).
    void close();

    // Runs the button's step. False when the press was ignored: unknown button, no
    // step wired to it, or a step of this window already running. An exception that
    // escapes a step propagates after the window is released.
    bool press(std::string_view buttonName);
    bool busy() const { return m_busy; }
    // True when a step is wired to the button.
    bool wired(std::string_view buttonName) const;

    // 继续今天的盘点: records today's existing folder of the selected store as step 1
    // would. False when refused, when the window offers none, or while a step runs.
    bool resume();
    // Whether the window offers it now: today's folder of the selected store exists.
    bool canResume();
    // The store folder the window's steps work in now: the one step 1 recorded or, in the
    // archive window, which records none, today's folder of the selected store. Nothing
    // before step 1, or when the selector names no usable store.
    std::optional<std::filesystem::path> workingFolder();

    // A button's caption changed (start-up rewrites).
    std::function<void(const Button&)> onButtonChanged;
    // A step told how far its long loop is (StepContext::progress). May stay empty.
    std::function<void(std::string_view what, std::size_t done, std::size_t total)> onProgress;

protected:
    void wire(std::string_view buttonName, std::function<void()> step);
    void setCloseAction(std::function<void()> action) { m_closeAction = std::move(action); }
    void setResumeAction(std::function<bool()> action) { m_resumeAction = std::move(action); }
    void setCaption(std::string_view buttonName, std::string caption);
    StepContext baseContext();

private:
    Session& m_session;
    WindowKind m_kind;
    std::string m_name;
    std::string m_caption;
    std::vector<Button> m_buttons;
    std::vector<std::function<void()>> m_steps;  // parallel to m_buttons
    std::function<void()> m_closeAction;
    std::function<bool()> m_resumeAction;
    StoreSelector m_selector;
    StatusLabel m_status;
    bool m_busy = false;
};

// "12、..." -> 12; 0 when the caption starts with no number.
int stepNumberOf(std::string_view caption);

}  // namespace tandorel::frame
