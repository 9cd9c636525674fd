#pragma once
// The ports every step talks through. The GUI, the headless runner and the tests
// each provide their own implementations; steps never reach the platform directly.

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace tandorel::frame {

inline constexpr const char* kAppTitle = "Tandorel盘点工具";

enum class BoxIcon { Information, Warning, Error, Question };
enum class BoxButtons { Ok, YesNo, YesNoCancel };
enum class BoxAnswer { Ok, Yes, No, Cancel };

struct MessageBox {
    BoxIcon icon = BoxIcon::Information;
    BoxButtons buttons = BoxButtons::Ok;
    std::string text;   // lines separated by CR LF
    std::string title;  // empty: kAppTitle
};

struct InputBox {
    std::string prompt;  // lines separated by CR LF
    std::string title;   // empty: kAppTitle
    std::string defaultText;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual BoxAnswer message(const MessageBox& box) = 0;
    // nullopt when the user cancels; an empty string when the user clears the text.
    virtual std::optional<std::string> input(const InputBox& box) = 0;

    // Conveniences for the common boxes.
    void info(const std::string& text, const std::string& title = {}) {
        message({BoxIcon::Information, BoxButtons::Ok, text, title});
    }
    void warning(const std::string& text, const std::string& title = {}) {
        message({BoxIcon::Warning, BoxButtons::Ok, text, title});
    }
    void error(const std::string& text, const std::string& title = {}) {
        message({BoxIcon::Error, BoxButtons::Ok, text, title});
    }
    BoxAnswer ask(const std::string& text, const std::string& title = {},
                  BoxButtons buttons = BoxButtons::YesNo) {
        return message({BoxIcon::Question, buttons, text, title});
    }
};

// Local wall-clock time, broken down (no time zone games: the log shows local time).
struct LocalTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool operator==(const LocalTime&) const = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() = 0;
    // Monotonic time for elapsed-time reports.
    virtual std::chrono::steady_clock::time_point monotonic() {
        return std::chrono::steady_clock::now();
    }
};

struct Shortcut {
    std::filesystem::path file;  // where the shortcut goes (.lnk on Windows)
    std::filesystem::path target;
    std::filesystem::path workingDirectory;
    std::string description;
    std::string icon;     // e.g. "shell32.dll,4"; empty = system default
    int windowStyle = 0;  // 1 = normal window; 0 = system default
};

// Thrown by ports when the platform refuses; `what()` is the platform's description.
class PortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Shell {
public:
    virtual ~Shell() = default;
    virtual std::filesystem::path desktopFolder() = 0;
    virtual void createShortcut(const Shortcut& s) = 0;  // throws PortError
    virtual void openFolder(const std::filesystem::path& folder, bool wait) = 0;  // throws
    virtual void selectFile(const std::filesystem::path& file) = 0;               // throws
    virtual void openUrl(const std::string& url) = 0;                             // throws
    virtual void openFile(const std::filesystem::path& file) = 0;  // default app; throws
};

// What came of a request to print: the pages went to a printer, or (with no printer, or
// by the user's choice) into a PDF file, or nowhere because the user stopped.
struct PrintOutcome {
    enum class Kind { Printed, SavedAsPdf, Skipped };
    Kind kind = Kind::Printed;
    std::filesystem::path pdf;  // where the pages went, for SavedAsPdf
};

class Printer {
public:
    virtual ~Printer() = default;
    // Prints the sheet a workbook file opens on (its active sheet; the first for the
    // files the steps write) on the default printer, with its page setup; throws PortError.
    virtual PrintOutcome printWorkbook(const std::filesystem::path& file) = 0;
    // Prints plain text (the help window).
    virtual PrintOutcome printText(const std::string& text) = 0;
};

}  // namespace tandorel::frame
