/*
 * Moves each Dialogs and Shell port call onto the GUI thread by wrapping the call to the inner
 * port in a lambda. Calls with a result go through callOnGuiThread, which hands the result back;
 * calls without one go through runOnGuiThread. Capturing the arguments by reference works because
 * the caller blocks until the lambda has run.
 */
#include "app/gui_ports.h"

#include "app/gui_thread.h"

namespace tandorel::app {

frame::BoxAnswer GuiThreadDialogs::message(const frame::MessageBox& box) {
    return callOnGuiThread([&] { return m_inner.message(box); });
}

std::optional<std::string> GuiThreadDialogs::input(const frame::InputBox& box) {
    return callOnGuiThread([&] { return m_inner.input(box); });
}

std::filesystem::path GuiThreadShell::desktopFolder() {
    return callOnGuiThread([&] { return m_inner.desktopFolder(); });
}

void GuiThreadShell::createShortcut(const frame::Shortcut& s) {
    runOnGuiThread([&] { m_inner.createShortcut(s); });
}

void GuiThreadShell::openFolder(const std::filesystem::path& folder, bool wait) {
    runOnGuiThread([&] { m_inner.openFolder(folder, wait); });
}

void GuiThreadShell::selectFile(const std::filesystem::path& file) {
    runOnGuiThread([&] { m_inner.selectFile(file); });
}

void GuiThreadShell::openUrl(const std::string& url) {
    runOnGuiThread([&] { m_inner.openUrl(url); });
}

void GuiThreadShell::openFile(const std::filesystem::path& file) {
    runOnGuiThread([&] { m_inner.openFile(file); });
}

}  // namespace tandorel::app
