/*
 * Checks that GuiThreadDialogs and GuiThreadShell, when called from a plain std::thread, run each
 * call of the ports they wrap on the application's GUI thread, and hand back to the worker both
 * the return values and a thrown PortError. ThreadNoting implements both port interfaces and
 * records the current QThread on every call. It returns fixed values, so the test can check where
 * each call ran and what came back. While the worker runs, the main thread keeps pumping events.
 * Called on the GUI thread itself, the same wrappers must reach the inner port directly.
 */
#include "app/gui_ports.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

namespace tandorel::app {
namespace {

// Every port at once; each call notes the thread it ran on.
class ThreadNoting : public frame::Dialogs, public frame::Shell {
public:
    // One entry per port call, in call order. The worker makes eight calls, counting the ask that
    // reaches message and the openUrl that throws.
    std::vector<QThread*> threads;

    frame::BoxAnswer message(const frame::MessageBox&) override {
        note();
        return frame::BoxAnswer::Yes;
    }
    std::optional<std::string> input(const frame::InputBox& box) override {
        note();
        // Appending "!" makes the result differ from the default text, so "默认!" proves the value
        // came from this port and was not echoed back by the wrapper.
        return box.defaultText + "!";
    }
    std::filesystem::path desktopFolder() override {
        note();
        return "桌面";
    }
    void createShortcut(const frame::Shortcut&) override { note(); }
    void openFolder(const std::filesystem::path&, bool) override { note(); }
    void selectFile(const std::filesystem::path&) override { note(); }
    void openUrl(const std::string&) override {
        note();
        // note() runs before the throw, so the failing call is still counted among the eight.
        throw frame::PortError("打不开");
    }
    void openFile(const std::filesystem::path&) override { note(); }

private:
    void note() { threads.push_back(QThread::currentThread()); }
};

TEST(GuiThreadPorts, AWorkersCallsRunOnTheGuiThreadAndBringBackResultsAndFailures) {
    ThreadNoting inner;
    GuiThreadDialogs dialogs(inner);
    GuiThreadShell shell(inner);
    // Starts as Ok, not Yes, so a Yes afterwards shows the port's answer crossed back to the
    // worker.
    frame::BoxAnswer answer = frame::BoxAnswer::Ok;
    std::optional<std::string> typed;
    std::filesystem::path desktop;
    std::string failure;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = dialogs.ask("继续？");
        typed = dialogs.input({"路径", "导出", "默认"});
        desktop = shell.desktopFolder();
        shell.createShortcut({});
        shell.openFolder("a", true);
        shell.selectFile("b");
        shell.openFile("c");
        try {
            shell.openUrl("http://example.invalid");
        } catch (const frame::PortError& e) {
            failure = e.what();
        }
        done = true;
    });
    // The worker waits on this thread: it must keep running its events meanwhile.
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 20000) QTest::qWait(5);
    ASSERT_TRUE(done);
    worker.join();

    EXPECT_EQ(answer, frame::BoxAnswer::Yes);
    EXPECT_EQ(typed, "默认!");
    EXPECT_EQ(desktop, std::filesystem::path("桌面"));
    EXPECT_EQ(failure, "打不开");
    ASSERT_EQ(inner.threads.size(), 8u);
    // Every recorded call, the failing openUrl included, must have run on qApp's thread.
    for (QThread* t : inner.threads) EXPECT_EQ(t, qApp->thread());

    // On the GUI thread itself they are plain pass-throughs.
    inner.threads.clear();
    EXPECT_EQ(dialogs.ask("继续？"), frame::BoxAnswer::Yes);
    EXPECT_THROW(shell.openUrl("x"), frame::PortError);
    // Two direct calls on the GUI thread record exactly two entries, the throwing one included.
    EXPECT_EQ(inner.threads.size(), 2u);
}

}  // namespace
}  // namespace tandorel::app
