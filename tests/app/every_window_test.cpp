// The launcher and each window as a user meets them: a window opened from its launcher
// button, its first step pressed, the step's folder made and its lines in the log. With
// TANDOREL_SCREENSHOTS naming a folder, the launcher and each window are saved there as
// PNG files, as the screen shows them (for looking at the drawn captions, e.g. under Wine).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <functional>

#include "app/designed_window.h"
#include "app/launcher.h"
#include "app/tool_window_widget.h"
#include "app/window_designs.h"
#include "app/window_manager.h"
#include "support/harness.h"

namespace tandorel::app {
namespace {

namespace fs = std::filesystem;
using frame::WindowKind;

bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void screenshot(QWidget* w, const char* name) {
    const QString folder = qEnvironmentVariable("TANDOREL_SCREENSHOTS");
    if (folder.isEmpty()) return;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::qWait(300);
    // The screen's pixels, title bar included: what the user sees, not what Qt meant.
    const QPixmap shot =
        w->screen()->grabWindow(0, w->frameGeometry().x(), w->frameGeometry().y(),
                                w->frameGeometry().width(), w->frameGeometry().height());
    EXPECT_TRUE(shot.save(QDir(folder).filePath(QString::fromUtf8(name) + ".png")));
}

size_t entries(const fs::path& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(EveryWindow, OpenedFromTheLauncherItsFirstStepMakesItsFolder) {
    struct Case {
        const char* launcherButton;
        WindowKind kind;
        const char* step;
        const char* shot;
    };
    const Case cases[] = {
        {"E店通盘点", WindowKind::Edt, "生成盘点文件夹", "edt"},
        {"星锐盘点", WindowKind::Xr, "生成盘点文件夹", "xr"},
        {"库存盘点单处理", WindowKind::CountSheet, "生成处理文件夹", "countsheet"},
        {"门店商品档案处理", WindowKind::Archive, "生成处理数据文件夹", "archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        test::Harness h;
        WindowManager windows{h.session};
        Launcher launcher([&windows](WindowKind k) { windows.show(k); });
        launcher.show();
        if (c.kind == WindowKind::Edt) screenshot(&launcher, "launcher");

        QTest::mouseClick(control<QPushButton>(&launcher, c.launcherButton), Qt::LeftButton);
        ToolWindowWidget* w = windows.window(c.kind);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitFor([w] { return w->isVisible(); }));
        auto* log = control<QListView>(w, toolWindowDesign(c.kind).logList);
        ASSERT_NE(log, nullptr);
        const auto lines = [log] { return log->model()->rowCount(); };
        const int linesBefore = lines();

        h.dialogs.answer(frame::BoxAnswer::No);  // no desktop shortcut, where one is offered
        QTest::mouseClick(control<QPushButton>(w, c.step), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return entries(h.drive()) == 1 && lines() > linesBefore; }))
            << "entries on drive D: " << entries(h.drive()) << ", log lines " << lines();
        for (const auto& e : fs::directory_iterator(h.drive())) EXPECT_TRUE(e.is_directory());
        screenshot(w, c.shot);
        w->close();
        launcher.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace tandorel::app
