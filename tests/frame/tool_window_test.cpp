/*
 * Tests the ToolWindow base through a two-step subclass. `findButton` finds buttons by control
 * name or by the step number that begins a caption. `press` runs the wired action, and while one
 * runs the window is busy and refuses every other press. Progress reaches `onProgress` only when
 * it is set. An escaping exception still frees the window, and a window's store record lives in
 * the Session keyed by window kind.
 */
#include "frame/tool_window.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace tandorel::frame {
namespace {

// A window with two steps, wired by the test.
class TwoStepWindow : public ToolWindow {
public:
    // The third caption has no leading step number, so that button's step is 0; `m_log` uses the
    // base's `store()`, which exists once the base is built.
    explicit TwoStepWindow(Session& s)
        : ToolWindow(s, WindowKind::Xr, "测试窗口", "测试窗口",
                     {Button{"第一", "1、第一步"}, Button{"第二", "2、第二步"},
                      Button{"说明", "软件说明"}}),
          m_log(s.clock(), store(), kXrLogFileName) {}
    // The caption gains a second line, yet the button stays findable by step "2".
    void startUp() override { setCaption("第二", "2、第二步\r\n(说明)"); }
    RunLog& runLog() override { return m_log; }
    BufferedRunLog& log() { return m_log; }
    StepContext context() { return baseContext(); }
    using ToolWindow::wire;

private:
    BufferedRunLog m_log;
};

// "0" finds nothing even though the help button's step is 0, and partial or empty keys such as
// "1x" or "" match no button.
TEST(ToolWindow, FindsButtonsByControlNameOrStepNumber) {
    test::Harness h;
    TwoStepWindow w(h.session);
    w.startUp();
    struct Case {
        const char* key;
        const char* name;  // nullptr: no such button
    } cases[] = {{"1", "第一"},  {"2", "第二"},  {"第二", "第二"}, {"说明", "说明"},
                 {"0", nullptr}, {"3", nullptr}, {"1x", nullptr},  {"", nullptr}};
    for (const auto& c : cases) {
        const Button* b = w.findButton(c.key);
        EXPECT_EQ(b ? b->name : "-", c.name ? c.name : "-") << c.key;
    }
    EXPECT_EQ(w.findButton("2")->caption, "2、第二步\r\n(说明)");
    EXPECT_EQ(w.findButton("说明")->step, 0);
}

// A step number is the leading digits right before "、", so "14、..." gives 14, while "5 打包" (a
// space) and captions without digits give 0.
TEST(ToolWindow, StepNumbers) {
    EXPECT_EQ(stepNumberOf("1、生成盘点文件夹"), 1);
    EXPECT_EQ(stepNumberOf("14、商品档案上传处理"), 14);
    EXPECT_EQ(stepNumberOf("补单、入库单处理"), 0);
    EXPECT_EQ(stepNumberOf("打开星锐库存盘点单"), 0);
    EXPECT_EQ(stepNumberOf("5 打包"), 0);
}

// During the action `busy` is true and `press` returns false for any button, the running one
// included; after it returns the window is free again.
TEST(ToolWindow, AButtonPressedWhileAStepRunsIsIgnored) {
    test::Harness h;
    TwoStepWindow w(h.session);
    std::vector<std::string> ran;
    w.wire("第一", [&] {
        ran.push_back("第一 start");
        EXPECT_TRUE(w.busy());
        EXPECT_FALSE(w.press("第二")) << "a second step must wait";
        EXPECT_FALSE(w.press("第一")) << "nor the same step again";
        ran.push_back("第一 end");
    });
    w.wire("第二", [&] { ran.push_back("第二"); });
    EXPECT_TRUE(w.press("第一"));
    EXPECT_FALSE(w.busy());
    EXPECT_TRUE(w.press("第二"));
    EXPECT_EQ(ran, (std::vector<std::string>{"第一 start", "第一 end", "第二"}));
}

// Without an observer, `ctx.progress` does nothing; once `onProgress` is set, each call is
// forwarded with its label, done and total.
TEST(ToolWindow, StepsReportProgressToTheWindowAndNowhereWithoutAnObserver) {
    test::Harness h;
    TwoStepWindow w(h.session);
    std::vector<std::string> seen;
    w.wire("第一", [&] {
        StepContext ctx = w.context();
        for (std::size_t i = 1; i <= 3; ++i) ctx.progress("文件", i, 3);
    });
    EXPECT_TRUE(w.press("第一"));  // nobody listens: nothing to do, nothing breaks
    w.onProgress = [&](std::string_view what, std::size_t done, std::size_t total) {
        seen.push_back(std::string(what) + std::to_string(done) + "/" + std::to_string(total));
    };
    EXPECT_TRUE(w.press("第一"));
    EXPECT_EQ(seen, (std::vector<std::string>{"文件1/3", "文件2/3", "文件3/3"}));
}

// Pressing an unwired or unknown button returns false and shows no box. An action's exception
// passes out of `press` with `busy` cleared, and wiring an unknown name throws logic_error.
TEST(ToolWindow, UnwiredButtonsDoNothingAndAnEscapedFailureReleasesTheWindow) {
    test::Harness h;
    TwoStepWindow w(h.session);
    EXPECT_FALSE(w.wired("说明"));
    EXPECT_FALSE(w.press("说明"));
    EXPECT_FALSE(w.press("没有"));
    EXPECT_TRUE(h.dialogs.boxes().empty()) << "no placeholder message";
    w.wire("第一", [] { throw std::runtime_error("坏了"); });
    EXPECT_THROW(w.press("第一"), std::runtime_error);
    EXPECT_FALSE(w.busy());
    EXPECT_THROW(w.wire("没有", [] {}), std::logic_error);
}

// The store record belongs to the session per window kind, so a new Xr window sees the folder name
// the destroyed one set, while Edt's record stays empty.
TEST(ToolWindow, RecordedStoreOutlivesTheWindow) {
    test::Harness h;
    {
        TwoStepWindow w(h.session);
        w.wire("第一", [&] { w.store().folderName = "松林店 2024-05-03 盘点"; });
        w.press("第一");
    }
    TwoStepWindow again(h.session);
    EXPECT_EQ(again.store().folderName, "松林店 2024-05-03 盘点");
    EXPECT_EQ(h.session.store(WindowKind::Edt).folderName, "") << "each window kind its own";
}

}  // namespace
}  // namespace tandorel::frame
