/*
 * Holds a tool window's buttons alongside a parallel list of wired steps, and runs them without
 * any widget. A derived window binds steps by button name through wire(), and press() runs them
 * under the m_busy guard. resume() runs the resume action under that same guard, so no step and
 * resume action ever overlap. baseContext() assembles the session's services, the window's store,
 * selector and status, and a progress hook that forwards to onProgress. Each button's step number
 * is derived from its caption, at construction and again whenever setCaption() rewrites it.
 */
#include "frame/tool_window.h"

#include <charconv>
#include <system_error>

#include "frame/resume.h"

namespace tandorel::frame {

// Takes one to three leading ASCII digits directly followed by the mark. For example, "12、盘点"
// gives 12, while "1234、", "、" and "12 x" each give 0.
int stepNumberOf(std::string_view caption) {
    static constexpr std::string_view kMark = "、";
    size_t digits = 0;
    while (digits < caption.size() && caption[digits] >= '0' && caption[digits] <= '9') ++digits;
    if (digits == 0 || digits > 3 || caption.substr(digits, kMark.size()) != kMark) return 0;
    int n = 0;
    // The digits were checked already, so the parse cannot fail on three digits or fewer.
    std::from_chars(caption.data(), caption.data() + digits, n);
    return n;
}

ToolWindow::ToolWindow(Session& session, WindowKind kind, std::string name, std::string caption,
                       std::vector<Button> buttons)
    : m_session(session),
      m_kind(kind),
      m_name(std::move(name)),
      m_caption(std::move(caption)),
      m_buttons(std::move(buttons)),
      m_steps(m_buttons.size()),
      m_selector(kind) {
    // Step numbers are filled in here so that findButton can look buttons up by number from the
    // start.
    for (auto& b : m_buttons) b.step = stepNumberOf(b.caption);
}

const Button* ToolWindow::findButton(std::string_view nameOrStep) const {
    for (const auto& b : m_buttons)
        if (b.name == nameOrStep) return &b;
    // Names are tried first, so a button whose name is "3" wins over the button with step 3.
    int step = 0;
    auto [end, ec] =
        std::from_chars(nameOrStep.data(), nameOrStep.data() + nameOrStep.size(), step);
    // Trailing characters ("14a"), an overflowing number, or a step of zero or less all mean no
    // match.
    if (ec != std::errc() || end != nameOrStep.data() + nameOrStep.size() || step <= 0)
        return nullptr;
    for (const auto& b : m_buttons)
        if (b.step == step) return &b;
    return nullptr;
}

bool ToolWindow::wired(std::string_view buttonName) const {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].name == buttonName) return static_cast<bool>(m_steps[i]);
    return false;
}

void ToolWindow::wire(std::string_view buttonName, std::function<void()> step) {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].name == buttonName) {
            m_steps[i] = std::move(step);
            return;
        }
    }
    // Wiring an unknown name is a programming error, so it is thrown rather than ignored.
    throw std::logic_error("no button named " + std::string(buttonName) + " in " + m_name);
}

bool ToolWindow::press(std::string_view buttonName) {
    if (m_busy) return false;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].name != buttonName) continue;
        if (!m_steps[i]) return false;
        // The destructor clears m_busy even when the step throws, so the window never stays
        // locked.
        struct Release {
            bool& busy;
            ~Release() { busy = false; }
        } release{m_busy};
        m_busy = true;
        // A copy: the step may rebind buttons while it runs.
        std::function<void()> step = m_steps[i];
        step();
        return true;
    }
    return false;
}

bool ToolWindow::resume() {
    if (m_busy || !m_resumeAction) return false;
    struct Release {
        bool& busy;
        ~Release() { busy = false; }
    } release{m_busy};
    m_busy = true;
    return m_resumeAction();
}

bool ToolWindow::canResume() {
    if (!m_resumeAction) return false;
    // The error_code overload keeps a filesystem error from throwing; any failure simply reads as
    // false.
    const std::optional<std::filesystem::path> folder = todaysStoreFolder(baseContext());
    std::error_code ec;
    return folder && std::filesystem::is_directory(*folder, ec);
}

std::optional<std::filesystem::path> ToolWindow::workingFolder() {
    // A folder recorded by step 1 takes precedence over today's folder, even in the archive
    // window.
    if (!store().folderPath.empty()) return store().folderPath;
    if (m_kind == WindowKind::Archive) return todaysStoreFolder(baseContext());
    return std::nullopt;
}

void ToolWindow::close() {
    if (m_closeAction) m_closeAction();
}

void ToolWindow::setCaption(std::string_view buttonName, std::string caption) {
    for (auto& b : m_buttons) {
        if (b.name != buttonName) continue;
        b.caption = std::move(caption);
        // The number is recomputed so that lookups by step follow the new caption.
        b.step = stepNumberOf(b.caption);
        if (onButtonChanged) onButtonChanged(b);
        return;
    }
}

StepContext ToolWindow::baseContext() {
    return StepContext{m_session.dialogs(),
                       m_session.clock(),
                       m_session.shell(),
                       m_session.printer(),
                       m_session.driveD(),
                       store(),
                       m_selector,
                       m_status,
                       [this](std::string_view what, std::size_t done, std::size_t total) {
                           if (onProgress) onProgress(what, done, total);
                       }};
}

}  // namespace tandorel::frame
