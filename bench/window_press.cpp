// Presses step buttons of a real tool window, as a user does, and prints how long each
// step took from the click until the window showed all it did (its log lines, status and
// captions), on the same worker thread the desktop uses. Run by bench_window_steps.py
// under Xvfb, beside tandorel-cli on a copy of the same store folder.
//
//   window_press <edt|xr|countsheet|archive> --drive-d DIR --store NAME --now TIME
//                [--answer yes|no|cancel|TEXT]... [--resume] [--shot STEP FILE] STEP...
//
// --shot saves a picture of the window 1.5 s into that step (when it still runs).
// Prints "step <STEP> <seconds> <log lines shown>" per step. Questions take the answers in
// order (a question beyond them is answered No, an input box cancelled, and that is
// printed); boxes are not drawn, folders and files are not opened, nothing is printed.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/designed_window.h"
#include "app/gui_ports.h"
#include "app/ui_font.h"
#include "app/window_manager.h"
#include "frame/fs_util.h"
#include "frame/system_clock.h"

namespace {

using namespace tandorel;
namespace fs = std::filesystem;

class ScriptedDialogs : public frame::Dialogs {
public:
    std::deque<std::string> answers;

    frame::BoxAnswer message(const frame::MessageBox& box) override {
        if (box.buttons == frame::BoxButtons::Ok) return frame::BoxAnswer::Ok;
        const std::string a = next("question: " + box.text);
        if (a == "yes") return frame::BoxAnswer::Yes;
        if (a == "cancel" && box.buttons == frame::BoxButtons::YesNoCancel)
            return frame::BoxAnswer::Cancel;
        return frame::BoxAnswer::No;
    }
    std::optional<std::string> input(const frame::InputBox& box) override {
        const std::string a = next("input: " + box.prompt);
        if (a == "cancel" || a == "no") return std::nullopt;
        return a;
    }

private:
    std::string next(const std::string& what) {
        if (answers.empty()) {
            std::printf("unanswered %s\n", what.c_str());
            return "no";
        }
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }
};

class FixedClock : public frame::Clock {
public:
    explicit FixedClock(frame::LocalTime t) : m_t(t) {}
    frame::LocalTime now() override { return m_t; }

private:
    frame::LocalTime m_t;
};

class QuietShell : public frame::Shell {
public:
    explicit QuietShell(fs::path desktop) : m_desktop(std::move(desktop)) {}
    fs::path desktopFolder() override { return m_desktop; }
    void createShortcut(const frame::Shortcut&) override {}
    void openFolder(const fs::path&, bool) override {}
    void selectFile(const fs::path&) override {}
    void openUrl(const std::string&) override {}
    void openFile(const fs::path&) override {}

private:
    fs::path m_desktop;
};

class QuietPrinter : public frame::Printer {
public:
    frame::PrintOutcome printWorkbook(const fs::path&) override { return {}; }
    frame::PrintOutcome printText(const std::string&) override { return {}; }
};

frame::WindowKind kindOf(const std::string& name) {
    if (name == "edt") return frame::WindowKind::Edt;
    if (name == "xr") return frame::WindowKind::Xr;
    if (name == "countsheet") return frame::WindowKind::CountSheet;
    if (name == "archive") return frame::WindowKind::Archive;
    std::fprintf(stderr, "window_press: unknown window %s\n", name.c_str());
    std::exit(2);
}

// Waits for the window's running step to end.
void waitForStep(app::ToolWindowWidget* w) {
    if (!w->stepRunning()) return;
    QEventLoop loop;
    QObject::connect(w, &app::ToolWindowWidget::stepFinished, &loop, &QEventLoop::quit);
    loop.exec();
}

// A left click as the mouse delivers it: press and release over the button's middle.
void click(QPushButton* button) {
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(button, &release);
}

void pickStore(app::ToolWindowWidget* w, const std::string& store) {
    frame::StoreSelector& sel = w->model().selector();
    for (size_t i = 0; i < sel.entries().size(); ++i) {
        if (sel.entries()[i] == store) {
            if (sel.selectedIndex() != static_cast<int>(i)) sel.pick(static_cast<int>(i));
            return;
        }
    }
    sel.typeText(store);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    app::installUiFont();
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_press WINDOW --drive-d DIR --store NAME ... STEP...\n");
        return 2;
    }
    const frame::WindowKind kind = kindOf(argv[1]);
    ScriptedDialogs scripted;
    fs::path drive;
    std::string store = "松林店";
    frame::LocalTime now{2024, 5, 3, 14, 7, 9};
    bool resume = false;
    std::string shotStep, shotFile;
    std::vector<std::string> steps;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--drive-d") {
            drive = frame::pathFromUtf8(value());
        } else if (a == "--store") {
            store = value();
        } else if (a == "--now") {
            if (auto t = frame::parseTimestamp(value())) now = *t;
        } else if (a == "--answer") {
            scripted.answers.push_back(value());
        } else if (a == "--resume") {
            resume = true;
        } else if (a == "--shot") {
            shotStep = value();
            shotFile = value();
        } else {
            steps.push_back(a);
        }
    }

    app::GuiThreadDialogs dialogs(scripted);
    FixedClock clock(now);
    QuietShell quietShell(drive.parent_path());
    app::GuiThreadShell shell(quietShell);
    // The printer reaches the GUI thread itself for what needs it.
    QuietPrinter printer;
    frame::Session session(dialogs, clock, shell, printer, drive);
    app::WindowManager windows(session);
    app::ToolWindowWidget* w = windows.show(kind);
    QElapsedTimer exposing;
    exposing.start();
    while (!(w->windowHandle() && w->windowHandle()->isExposed()) && exposing.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    pickStore(w, store);
    if (resume) {
        QMenu* menu = w->buildContextMenu();
        menu->actions().front()->trigger();
        waitForStep(w);
        delete menu;
    }
    const QAbstractItemModel* lines =
        app::control<QListView>(w, app::toolWindowDesign(kind).logList)->model();
    for (const std::string& step : steps) {
        const frame::Button* b = w->model().findButton(step);
        auto* button = b ? app::control<QPushButton>(w, b->name.c_str()) : nullptr;
        if (button == nullptr) {
            std::fprintf(stderr, "window_press: no button %s\n", step.c_str());
            return 2;
        }
        QElapsedTimer clockFromClick;
        clockFromClick.start();
        click(button);
        if (step == shotStep) {
            QTimer::singleShot(1500, w, [w, shotFile] {
                if (w->stepRunning()) w->grab().save(QString::fromStdString(shotFile));
            });
        }
        waitForStep(w);
        const double seconds = clockFromClick.nsecsElapsed() / 1e9;
        std::printf("step %s %.3f %d\n", step.c_str(), seconds, lines->rowCount());
        std::fflush(stdout);
    }
    w->close();
    return 0;
}
