#pragma once
// Ports for steps that run on a worker thread while what they reach must run on the GUI
// thread: each passes every call through to the port it wraps, on the GUI thread, and
// blocks only the calling thread until the call returns (exceptions come back with it).
// Called on the GUI thread they are plain pass-throughs.

#include "frame/ports.h"

namespace tandorel::app {

// Boxes and input boxes are widgets.
class GuiThreadDialogs : public frame::Dialogs {
public:
    explicit GuiThreadDialogs(frame::Dialogs& inner) : m_inner(inner) {}
    frame::BoxAnswer message(const frame::MessageBox& box) override;
    std::optional<std::string> input(const frame::InputBox& box) override;

private:
    frame::Dialogs& m_inner;
};

// The desktop's shell services want the thread that runs the windows (on Windows, the
// one whose COM apartment the shell objects live in).
class GuiThreadShell : public frame::Shell {
public:
    explicit GuiThreadShell(frame::Shell& inner) : m_inner(inner) {}
    std::filesystem::path desktopFolder() override;
    void createShortcut(const frame::Shortcut& s) override;
    void openFolder(const std::filesystem::path& folder, bool wait) override;
    void selectFile(const std::filesystem::path& file) override;
    void openUrl(const std::string& url) override;
    void openFile(const std::filesystem::path& file) override;

private:
    frame::Shell& m_inner;
};

}  // namespace tandorel::app
