#include "cli/window_command.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_window.h"
#include "countsheet_xr/countsheet_window.h"
#include "frame/fs_util.h"
#include "frame/shell_real.h"
#include "frame/step_context.h"
#include "frame/system_clock.h"
#include "frame/tool_window.h"
#include "stocktake_edt/edt_window.h"
#include "stocktake_xr/xr_window.h"

namespace tandorel::cli {

namespace fs = std::filesystem;
using namespace frame;

namespace {

// Exit codes (README, "tandorel-cli"): a script running many stores tells from them
// which run needs a look.
// A step failed: an error box, a warning box or line that reports a failure, or a count
// of failed files that is not zero (or the step broke off).
constexpr int kStepFailed = 1;
constexpr int kUsage = 2;
constexpr int kNoAnswer = 3;
constexpr int kNotWired = 4;
constexpr int kStepRefused = 5;  // a step logged an error without an error box (a refusal)

const char* kUsageText =
    "usage: tandorel-cli <edt|xr|countsheet|archive> <button>... [--store NAME | --custom-store "
    "NAME]\n"
    "                    [--drive-d DIR] [--desktop DIR] [--answer yes|no|cancel|TEXT]...\n"
    "                    [--now \"yyyy-mm-dd hh:nn:ss\"] [--buttons] [--resume]\n"
    "A button is the step number on its caption or its control name. --answer is used in\n"
    "order for questions and input boxes (\"cancel\" cancels an input box). --buttons lists\n"
    "the window's buttons after its start-up. --resume continues today's existing folder of\n"
    "the store before the buttons run, recording it as step 1 would without creating or\n"
    "deleting anything (archive: only checks it, as its steps find the folder themselves).\n";

void say(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Every line of a box text, indented under its heading.
void sayIndented(std::string_view text) {
    size_t start = 0;
    for (;;) {
        size_t end = text.find("\r\n", start);
        say("  " + std::string(text.substr(start, end - start)));
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
}

const char* iconName(BoxIcon i) {
    switch (i) {
        case BoxIcon::Information:
            return "information";
        case BoxIcon::Warning:
            return "warning";
        case BoxIcon::Error:
            return "error";
        case BoxIcon::Question:
            return "question";
    }
    return "?";
}

const char* buttonsName(BoxButtons b) {
    switch (b) {
        case BoxButtons::Ok:
            return "ok";
        case BoxButtons::YesNo:
            return "yes-no";
        case BoxButtons::YesNoCancel:
            return "yes-no-cancel";
    }
    return "?";
}

[[noreturn]] void stop(int code, const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "tandorel-cli: %s\n", why.c_str());
    std::exit(code);
}

// A count of failed items: "失败：5个", "处理失败: 5 个文件".
const std::regex& failureCount() {
    static const std::regex count("失败\\s*(?:：|:)\\s*([0-9]+)\\s*个");
    return count;
}

// Whether a text counts failed items and the count is not zero.
bool countsFailures(const std::string& text) {
    for (std::sregex_iterator it(text.begin(), text.end(), failureCount()), end; it != end; ++it) {
        const std::string n = (*it)[1].str();
        if (n.find_first_not_of('0') != std::string::npos) return true;
    }
    return false;
}

// Whether a box reports a failure in its words: 失败 or 出错, other than in a count of none.
bool reportsFailure(const std::string& text) {
    if (countsFailures(text)) return true;
    const std::string rest = std::regex_replace(text, failureCount(), "");
    return rest.find("失败") != std::string::npos || rest.find("出错") != std::string::npos;
}

// Boxes go to stdout; questions and input boxes take the --answer list in order and
// never guess when it runs out.
class CliDialogs : public Dialogs {
public:
    explicit CliDialogs(std::deque<std::string> answers) : m_answers(std::move(answers)) {}

    BoxAnswer message(const MessageBox& box) override {
        // A warning box may report a failure as well as a refusal (a save that failed, a
        // pack that produced nothing); an information box may count failed files.
        if (box.icon == BoxIcon::Error ||
            (box.icon == BoxIcon::Warning && reportsFailure(box.title + "\n" + box.text)) ||
            countsFailures(box.text))
            ++m_failureBoxes;
        say(std::string("box ") + iconName(box.icon) + " " + buttonsName(box.buttons) + " \"" +
            (box.title.empty() ? kAppTitle : box.title) + "\"");
        sayIndented(box.text);
        if (box.buttons == BoxButtons::Ok) return BoxAnswer::Ok;
        std::string a = next("question");
        BoxAnswer answer;
        if (a == "yes")
            answer = BoxAnswer::Yes;
        else if (a == "no")
            answer = BoxAnswer::No;
        else if (a == "cancel" && box.buttons == BoxButtons::YesNoCancel)
            answer = BoxAnswer::Cancel;
        else
            stop(kUsage, "answer \"" + a + "\" does not fit this " + buttonsName(box.buttons) +
                             " question");
        say("answer: " + a);
        return answer;
    }

    std::optional<std::string> input(const InputBox& box) override {
        say(std::string("input \"") + (box.title.empty() ? kAppTitle : box.title) + "\"");
        sayIndented(box.prompt);
        say("  default: " + box.defaultText);
        std::string a = next("input box");
        say("answer: " + a);
        if (a == "cancel") return std::nullopt;
        return a;
    }

    size_t unused() const { return m_answers.size(); }
    size_t failureBoxes() const { return m_failureBoxes; }

private:
    std::string next(const char* what) {
        if (m_answers.empty()) stop(kNoAnswer, std::string("no --answer left for this ") + what);
        std::string a = std::move(m_answers.front());
        m_answers.pop_front();
        return a;
    }

    std::deque<std::string> m_answers;
    size_t m_failureBoxes = 0;
};

class CliClock : public Clock {
public:
    explicit CliClock(std::optional<LocalTime> fixed) : m_fixed(fixed) {}
    LocalTime now() override { return m_fixed ? *m_fixed : m_system.now(); }

private:
    std::optional<LocalTime> m_fixed;
    SystemClock m_system;
};

// Shortcuts are made for real (on the --desktop folder when given); folders, files and
// addresses are only reported: a headless run starts no file manager or browser.
class CliShell : public Shell {
public:
    explicit CliShell(std::optional<fs::path> desktop) : m_desktop(std::move(desktop)) {}

    fs::path desktopFolder() override { return m_desktop ? *m_desktop : m_real.desktopFolder(); }
    void createShortcut(const Shortcut& s) override {
        m_real.createShortcut(s);
        say("shell: shortcut " + displayPath(RealShell::shortcutFile(s)) + " -> " +
            displayPath(s.target));
    }
    void openFolder(const fs::path& folder, bool wait) override {
        say(std::string("shell: open folder ") + displayPath(folder) + (wait ? " (wait)" : ""));
    }
    void selectFile(const fs::path& file) override {
        say("shell: select file " + displayPath(file));
    }
    void openUrl(const std::string& url) override { say("shell: open url " + url); }
    void openFile(const fs::path& file) override { say("shell: open file " + displayPath(file)); }

private:
    std::optional<fs::path> m_desktop;
    RealShell m_real;
};

class CliPrinter : public Printer {
public:
    PrintOutcome printWorkbook(const fs::path& file) override {
        say("printer: " + displayPath(file));
        return {};
    }
    PrintOutcome printText(const std::string& text) override {
        say("printer: text");
        sayIndented(text);
        return {};
    }
};

std::string hexColor(std::uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFFu);
    return buf;
}

struct Options {
    std::string window;
    std::vector<std::string> buttons;
    std::optional<std::string> store;
    bool customStore = false;
    std::optional<fs::path> driveD, desktop;
    std::deque<std::string> answers;
    std::optional<LocalTime> now;
    bool listButtons = false;
    bool resume = false;
};

Options parse(int argc, char** argv) {
    Options o;
    o.window = argv[0];
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) stop(kUsage, std::string(a) + " needs a value\n" + kUsageText);
            return argv[++i];
        };
        if (a == "--store" || a == "--custom-store") {
            if (o.store) stop(kUsage, "give one of --store and --custom-store, once");
            o.customStore = a == "--custom-store";
            o.store = value();
        } else if (a == "--drive-d") {
            o.driveD = pathFromUtf8(value());
        } else if (a == "--desktop") {
            o.desktop = pathFromUtf8(value());
        } else if (a == "--answer") {
            o.answers.push_back(value());
        } else if (a == "--now") {
            std::string v = value();
            o.now = parseTimestamp(v);
            if (!o.now) stop(kUsage, "--now wants \"yyyy-mm-dd hh:nn:ss\", not \"" + v + "\"");
        } else if (a == "--resume") {
            o.resume = true;
        } else if (a == "--buttons") {
            o.listButtons = true;
        } else if (a.starts_with("--")) {
            stop(kUsage, "unknown option " + std::string(a) + "\n" + kUsageText);
        } else {
            o.buttons.emplace_back(a);
        }
    }
    return o;
}

std::unique_ptr<ToolWindow> makeWindow(const std::string& name, Session& session) {
    if (name == "edt") return std::make_unique<edt::EdtWindow>(session);
    if (name == "xr") return std::make_unique<xr::XrWindow>(session);
    if (name == "countsheet") return std::make_unique<countsheet::CountSheetWindow>(session);
    if (name == "archive") return std::make_unique<archive::ArchiveWindow>(session);
    return nullptr;
}

void takeStore(StoreSelector& selector, const std::string& name, bool custom) {
    const auto& entries = selector.entries();
    if (custom) {
        selector.pick(static_cast<int>(entries.size()) - 1);
        selector.typeName(name);
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == name) {
            // Already showing after start-up: nothing for the user to pick.
            if (selector.selectedIndex() != static_cast<int>(i)) selector.pick(static_cast<int>(i));
            return;
        }
    }
    // Not an entry: typed into the selector, as a user may.
    selector.typeText(name);
}

}  // namespace

int runWindowCommand(int argc, char** argv) {
    if (argc < 1) stop(kUsage, kUsageText);
    Options o = parse(argc, argv);

    CliDialogs dialogs(std::move(o.answers));
    CliClock clock(o.now);
    CliShell shell(o.desktop);
    CliPrinter printer;
    Session session(dialogs, clock, shell, printer, o.driveD ? *o.driveD : defaultDriveD());
    std::unique_ptr<ToolWindow> window = makeWindow(o.window, session);
    if (!window) stop(kUsage, "unknown window \"" + o.window + "\"\n" + kUsageText);

    std::vector<const Button*> buttons;
    for (const auto& b : o.buttons) {
        const Button* found = window->findButton(b);
        if (!found) stop(kUsage, "window " + o.window + " has no button \"" + b + "\"");
        buttons.push_back(found);
    }

    // Lines that count failed files ("处理完成！成功：0个，失败：5个") tell of a failure
    // whatever box follows them.
    size_t failureLines = 0;
    window->runLog().onAppended = [&failureLines](const std::string& line) {
        say(line);
        if (countsFailures(line)) ++failureLines;
    };
    window->runLog().onCleared = [] { say("(log cleared)"); };
    window->status().onChanged = [](const StatusLabel& s) {
        say("status " + hexColor(s.color()) + ": " + s.text());
    };
    // What escapes the window's code (a library the system cannot load) ends the run as
    // a failed step, never as a crash; the window shows it in an error box.
    auto guarded = [&](const std::string& what, const std::function<void()>& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            stop(kStepFailed, what + " failed: " + e.what());
        }
    };
    guarded("start-up", [&] { window->startUp(); });
    if (o.listButtons) {
        for (const Button& b : window->buttons()) {
            std::string caption = b.caption;
            for (size_t at; (at = caption.find("\r\n")) != std::string::npos;)
                caption.replace(at, 2, " / ");
            say("button " + std::to_string(b.step) + " " + b.name + ": " + caption);
        }
    }
    if (o.store)
        guarded("--store", [&] { takeStore(window->selector(), *o.store, o.customStore); });
    if (o.resume) {
        bool resumed = false;
        guarded("--resume", [&] { resumed = window->resume(); });
        if (!resumed) stop(kStepFailed, "--resume: today's folder of the store was not taken up");
    }

    // Every step runs, as a user would go on pressing buttons; the exit code tells the
    // worst that happened.
    int result = 0;
    for (const Button* b : buttons) {
        // Copies: a step may rewrite captions while it runs.
        std::string name = b->name;
        if (!window->wired(name)) stop(kNotWired, "button \"" + name + "\" has no step yet");
        const size_t boxesBefore = dialogs.failureBoxes();
        const size_t failuresBefore = failureLines;
        const size_t linesBefore = window->runLog().errorLines();
        guarded("step \"" + name + "\"", [&] { window->press(name); });
        if (dialogs.failureBoxes() > boxesBefore || failureLines > failuresBefore) {
            std::fprintf(stderr, "tandorel-cli: step \"%s\" ended in an error\n", name.c_str());
            result = kStepFailed;
        } else if (window->runLog().errorLines() > linesBefore) {
            std::fprintf(stderr, "tandorel-cli: step \"%s\" was refused\n", name.c_str());
            if (result == 0) result = kStepRefused;
        }
    }
    guarded("closing the window", [&] { window->close(); });
    if (dialogs.unused() > 0)
        std::fprintf(stderr, "tandorel-cli: %zu --answer value(s) not used\n", dialogs.unused());
    return result;
}

}  // namespace tandorel::cli
