#pragma once
// Test doubles of the ports and a ready session on a temporary drive D:
//  - ScriptedDialogs records every box and answers questions and input boxes from a
//    script; a question with no scripted answer left fails the test;
//  - FixedClock shows a settable time;
//  - RecordingShell / RecordingPrinter record every request and can be told to fail.

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/ports.h"
#include "frame/step_context.h"
#include "support/python.h"

namespace tandorel::test {

struct BoxRecord {
    enum class Kind { Message, Input } kind = Kind::Message;
    frame::BoxIcon icon = frame::BoxIcon::Information;
    frame::BoxButtons buttons = frame::BoxButtons::Ok;
    std::string title;  // as shown: kAppTitle when the box gave none
    std::string text;   // message text or input prompt
    std::string defaultText;
};

class ScriptedDialogs : public frame::Dialogs {
public:
    // Answers to questions (Yes/No/Cancel boxes), consumed in order. Boxes with only
    // an OK button need no answer.
    void answer(frame::BoxAnswer a) { m_answers.push_back(a); }
    // Answers to input boxes; nullopt = the user cancels.
    void answerInput(std::optional<std::string> text) { m_inputs.push_back(std::move(text)); }

    frame::BoxAnswer message(const frame::MessageBox& box) override;
    std::optional<std::string> input(const frame::InputBox& box) override;

    const std::vector<BoxRecord>& boxes() const { return m_boxes; }
    // The last box shown; fails the test when none was.
    const BoxRecord& last() const;
    void clear() { m_boxes.clear(); }
    // True when every scripted answer was used.
    bool scriptUsedUp() const { return m_answers.empty() && m_inputs.empty(); }

private:
    std::vector<BoxRecord> m_boxes;
    std::deque<frame::BoxAnswer> m_answers;
    std::deque<std::optional<std::string>> m_inputs;
};

class FixedClock : public frame::Clock {
public:
    explicit FixedClock(frame::LocalTime t = {2024, 5, 3, 14, 7, 9}) : m_now(t) {}
    frame::LocalTime now() override {
        const frame::LocalTime t = m_now;
        if (m_later) m_now = *std::exchange(m_later, std::nullopt);
        return t;
    }
    void set(frame::LocalTime t) {
        m_now = t;
        m_later.reset();
    }
    // Shows `t` for one more reading, then `later`: a step that runs across midnight.
    void turnOver(frame::LocalTime t, frame::LocalTime later) {
        m_now = t;
        m_later = later;
    }

private:
    frame::LocalTime m_now;
    std::optional<frame::LocalTime> m_later;
};

class RecordingShell : public frame::Shell {
public:
    struct Request {
        std::string
            what;  // "desktop", "shortcut", "openFolder", "selectFile", "openUrl", "openFile"
        std::string arg;  // path or address (UTF-8)
        bool wait = false;
    };
    std::filesystem::path desktop;  // returned by desktopFolder()
    // When set, every request except desktopFolder() throws PortError with this text.
    std::optional<std::string> failWith;
    std::vector<Request> requests;
    std::vector<frame::Shortcut> shortcuts;

    std::filesystem::path desktopFolder() override;
    void createShortcut(const frame::Shortcut& s) override;
    void openFolder(const std::filesystem::path& folder, bool wait) override;
    void selectFile(const std::filesystem::path& file) override;
    void openUrl(const std::string& url) override;
    void openFile(const std::filesystem::path& file) override;

private:
    void record(std::string what, std::string arg, bool wait = false);
};

class RecordingPrinter : public frame::Printer {
public:
    std::optional<std::string> failWith;
    std::vector<std::filesystem::path> workbooks;
    std::vector<std::string> texts;
    // What each request comes to (printed unless set).
    frame::PrintOutcome outcome;

    frame::PrintOutcome printWorkbook(const std::filesystem::path& file) override;
    frame::PrintOutcome printText(const std::string& text) override;
};

// Everything a window model needs: a fresh temporary folder holding the drive D:
// (`drive()`, the folder "D") and the desktop ("Desktop"). Remove drive() to test a
// machine without drive D:.
struct Harness {
    TempDir temp;
    ScriptedDialogs dialogs;
    FixedClock clock;
    RecordingShell shell;
    RecordingPrinter printer;
    frame::Session session;

    Harness();
    std::filesystem::path drive() const { return temp / "D"; }
};

}  // namespace tandorel::test
