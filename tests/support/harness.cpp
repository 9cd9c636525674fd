/*
 * Implements the test doubles that Harness holds. ScriptedDialogs records every box and answers
 * OK-only boxes itself. It takes question and input answers from the front of its queues, and adds
 * a gtest failure without stopping the test when the script runs out or an answer does not fit the
 * buttons. RecordingShell appends each request before checking failWith, while RecordingPrinter
 * checks failWith first. Harness builds the Session over these doubles with the drive temp/"D",
 * then creates the D and Desktop folders.
 */
#include "support/harness.h"

#include <gtest/gtest.h>

namespace tandorel::test {

namespace fs = std::filesystem;
using frame::BoxAnswer;
using frame::BoxButtons;

namespace {

// Kept free of the frame library: every test program links this file.
std::string utf8(const fs::path& p) {
    // u8string holds char8_t, and copying it byte by byte gives a std::string with the same UTF-8
    // bytes.
    std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

const char* buttonsName(BoxButtons b) {
    switch (b) {
        case BoxButtons::Ok:
            return "OK";
        case BoxButtons::YesNo:
            return "Yes/No";
        case BoxButtons::YesNoCancel:
            return "Yes/No/Cancel";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

bool allowed(BoxButtons buttons, BoxAnswer a) {
    switch (buttons) {
        case BoxButtons::Ok:
            return a == BoxAnswer::Ok;
        case BoxButtons::YesNo:
            return a == BoxAnswer::Yes || a == BoxAnswer::No;
        case BoxButtons::YesNoCancel:
            // A Yes/No/Cancel box takes any answer except Ok.
            return a != BoxAnswer::Ok;
    }
    return false;
}

}  // namespace

BoxAnswer ScriptedDialogs::message(const frame::MessageBox& box) {
    // The box is recorded before it is answered, so last() shows it even when the script has run
    // out. An empty title is recorded as kAppTitle.
    m_boxes.push_back({BoxRecord::Kind::Message,
                       box.icon,
                       box.buttons,
                       box.title.empty() ? frame::kAppTitle : box.title,
                       box.text,
                       {}});
    if (box.buttons == BoxButtons::Ok) return BoxAnswer::Ok;
    if (m_answers.empty()) {
        ADD_FAILURE() << "no scripted answer left for the " << buttonsName(box.buttons) << " box \""
                      << m_boxes.back().title << "\": " << box.text;
        // With nothing scripted, the box still returns the declining answer: No for Yes/No and
        // Cancel for Yes/No/Cancel.
        return box.buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Cancel;
    }
    BoxAnswer a = m_answers.front();
    m_answers.pop_front();
    // An answer that does not fit is taken off the queue and still returned after the failure is
    // recorded.
    if (!allowed(box.buttons, a))
        ADD_FAILURE() << "scripted answer does not fit the " << buttonsName(box.buttons)
                      << " box \"" << m_boxes.back().title << "\": " << box.text;
    return a;
}

std::optional<std::string> ScriptedDialogs::input(const frame::InputBox& box) {
    m_boxes.push_back({BoxRecord::Kind::Input, frame::BoxIcon::Question, BoxButtons::Ok,
                       box.title.empty() ? frame::kAppTitle : box.title, box.prompt,
                       box.defaultText});
    if (m_inputs.empty()) {
        ADD_FAILURE() << "no scripted input left for the box \"" << m_boxes.back().title
                      << "\": " << box.prompt;
        // An input box with nothing scripted acts like one the user cancelled.
        return std::nullopt;
    }
    auto a = std::move(m_inputs.front());
    m_inputs.pop_front();
    return a;
}

const BoxRecord& ScriptedDialogs::last() const {
    // A static empty record lets last() return a reference even when no box was shown.
    static const BoxRecord none{};
    if (m_boxes.empty()) {
        ADD_FAILURE() << "no box was shown";
        return none;
    }
    return m_boxes.back();
}

void RecordingShell::record(std::string what, std::string arg, bool wait) {
    requests.push_back({std::move(what), std::move(arg), wait});
    // The request is recorded before the throw, so a failing call still shows in requests.
    // createShortcut then never reaches its push to shortcuts.
    if (failWith) throw frame::PortError(*failWith);
}

fs::path RecordingShell::desktopFolder() {
    return desktop;
}

void RecordingShell::createShortcut(const frame::Shortcut& s) {
    record("shortcut", utf8(s.file));
    shortcuts.push_back(s);
}

void RecordingShell::openFolder(const fs::path& folder, bool wait) {
    record("openFolder", utf8(folder), wait);
}

void RecordingShell::selectFile(const fs::path& file) {
    record("selectFile", utf8(file));
}

void RecordingShell::openUrl(const std::string& url) {
    record("openUrl", url);
}

void RecordingShell::openFile(const fs::path& file) {
    record("openFile", utf8(file));
}

frame::PrintOutcome RecordingPrinter::printWorkbook(const fs::path& file) {
    // The check comes before recording, so a failing print leaves workbooks and texts unchanged.
    if (failWith) throw frame::PortError(*failWith);
    workbooks.push_back(file);
    return outcome;
}

frame::PrintOutcome RecordingPrinter::printText(const std::string& text) {
    if (failWith) throw frame::PortError(*failWith);
    texts.push_back(text);
    return outcome;
}

// temp is declared before session, so temp already holds its folder when the drive path is passed
// in. The D and Desktop folders are created only in the constructor body.
Harness::Harness() : session(dialogs, clock, shell, printer, temp / "D") {
    fs::create_directory(temp / "D");
    fs::create_directory(temp / "Desktop");
    shell.desktop = temp / "Desktop";
}

}  // namespace tandorel::test
