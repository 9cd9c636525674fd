// Step 1 of the E店通 window: the store folder, its keep/replace/cancel question, the
// refusals on drive D, the desktop shortcut and the log file.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "edt_fixture.h"
#include "frame/fs_util.h"
#include "frame/text_file.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;
using frame::BoxIcon;

// Fixture for step 1, the folder button pressed as "1"; every test runs against the harness's fake
// drive, dialogs and shell, and the store name 松林店 is preset.
class FolderStep : public EdtWindowTest {
protected:
    // Gives the store folder's path as the window prints it, so expected log, status and box texts
    // can be built with it.
    std::string shown() const { return frame::displayPath(storeFolder()); }
};

// Lists the six sub-folders step 1 makes, each parent before its children; NewFolderWithShortcut
// checks that each exists as a directory.
const char* kSubFolders[] = {"系统导出", "系统导出/预盘单",         "系统导出/存货盘点单",
                             "处理结果", "处理结果/预盘单仓库总和", "处理结果/存货盘点单总和"};

TEST_F(FolderStep, NewFolderWithShortcut) {
    // Queues the answer for the first question box, the shortcut question, so a shortcut is made.
    h.dialogs.answer(BoxAnswer::Yes);
    // Counts the log lines already present, so logTexts(before) compares only the lines added by
    // this press.
    const size_t before = logLines().size();
    press("1");

    for (const char* s : kSubFolders) EXPECT_TRUE(fs::is_directory(sub(s))) << s;
    // The file written to probe whether the drive is writable must be gone once the step ends.
    EXPECT_FALSE(fs::exists(h.drive() / "test_permission.tmp"));
    EXPECT_EQ(window.store().folderPath, storeFolder());
    EXPECT_EQ(window.store().folderName, "松林店 2024-05-03 盘点");
    EXPECT_EQ(window.store().storeName, "松林店");

    const std::vector<std::string> expected = {
        "开始执行第一步：生成盘点文件夹",
        "使用预设门店名称: 松林店",
        "生成文件夹路径: " + shown(),
        "创建主文件夹: " + shown(),
        "创建子文件夹: 系统导出",
        "创建子文件夹: 系统导出/预盘单",
        "创建子文件夹: 系统导出/存货盘点单",
        "创建子文件夹: 处理结果",
        "创建子文件夹: 处理结果/预盘单仓库总和",
        "创建子文件夹: 处理结果/存货盘点单总和",
        "日志文件初始化完成",
        "用户选择创建桌面快捷方式",
        "开始创建文件夹快捷方式: " + shown(),
        "文件夹快捷方式创建成功",
        "文件夹创建完成: " + shown(),
    };
    EXPECT_EQ(logTexts(before), expected);
    // The status bar shows the last step message with a "成功: " prefix and turns green.
    EXPECT_EQ(window.status().text(), "成功: 文件夹创建完成: " + shown());
    EXPECT_EQ(window.status().color(), frame::kGreen);

    ASSERT_EQ(h.shell.shortcuts.size(), 1u);
    const frame::Shortcut& link = h.shell.shortcuts[0];
    // The shortcut sits on the desktop, named after the folder plus ".lnk", and both its target
    // and its working directory are the store folder.
    EXPECT_EQ(link.file, h.shell.desktop / frame::pathFromUtf8("松林店 2024-05-03 盘点.lnk"));
    EXPECT_EQ(link.target, storeFolder());
    EXPECT_EQ(link.workingDirectory, storeFolder());
    EXPECT_EQ(link.description, "松林店 2024-05-03 盘点 - 盘点文件夹");
    EXPECT_EQ(link.icon, "shell32.dll,4");
    EXPECT_EQ(link.windowStyle, 1);

    const auto& boxes = h.dialogs.boxes();
    // There are three boxes: the shortcut question, the shortcut confirmation and the final
    // guidance box.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].icon, BoxIcon::Question);
    EXPECT_EQ(boxes[0].buttons, frame::BoxButtons::YesNo);
    EXPECT_EQ(boxes[0].title, "创建快捷方式");
    EXPECT_EQ(boxes[0].text, "文件夹创建成功！是否在桌面创建快捷方式？");
    EXPECT_EQ(boxes[1].title, "成功");
    EXPECT_EQ(boxes[1].text, "快捷方式已成功创建到桌面！\r\n点击即可直接打开文件夹。");
    EXPECT_EQ(boxes[2].icon, BoxIcon::Information);
    EXPECT_EQ(boxes[2].title, "创建成功");
    EXPECT_EQ(boxes[2].text,
              "文件夹已成功创建在D盘！\r\n\r\n路径: " + shown() +
                  "\r\n\r\n【操作指引】\r\n1. 打开思迅-E店通软件\r\n"
                  "2. 进入：仓库 → 盘点业务 → 预盘单\r\n3. 将所有预盘单导出到：\r\n" +
                  shownFolder("系统导出/预盘单") + "\r\n\r\n导出完成后点击\"预盘单合并处理\"按钮");

    // The log file starts with the lines the window showed before the folder existed.
    const std::string log = frame::readTextFile(sub("处理结果/E店通软件运行日志.txt"));
    // Calling rfind with position 0 checks that the text starts with this header; the startup line
    // shows that earlier lines were copied in.
    EXPECT_EQ(log.rfind("Corvelle-E店通 盘点表格处理管理系统 - 运行日志\r\n", 0), 0u);
    EXPECT_NE(log.find("] 软件启动 - Corvelle-E店通 盘点表格处理管理系统\r\n"), std::string::npos);
    EXPECT_NE(log.find("] 文件夹创建完成: " + shown() + "\r\n"), std::string::npos);
}

TEST_F(FolderStep, ShortcutDeclinedOrFailing) {
    h.dialogs.answer(BoxAnswer::No);
    press("1");
    EXPECT_TRUE(logged("用户取消创建桌面快捷方式"));
    EXPECT_TRUE(h.shell.shortcuts.empty());
    EXPECT_EQ(h.dialogs.last().title, "创建成功");

    // More stores the same day; the shell refuses the shortcut, the step still ends well.
    // Running as administrator is suggested only when the rights were missing.
    const std::string refused = "创建快捷方式失败：\r\n错误: 拒绝访问";
    const std::string advice = "\r\n请尝试以管理员身份运行程序。";
    // Each case pairs a store with an error code: EACCES gets the code and the administrator
    // advice, ENOENT gets only the code, and 0 gets neither.
    const struct {
        const char* store;
        int code;
        std::string reason;
        std::string box;
    } refusals[] = {
        {"枫桥店", EACCES, "拒绝访问（错误代码：" + std::to_string(EACCES) + "）",
         refused + "（错误代码：" + std::to_string(EACCES) + "）" + advice},
        {"石湖店", ENOENT, "拒绝访问（错误代码：" + std::to_string(ENOENT) + "）",
         refused + "（错误代码：" + std::to_string(ENOENT) + "）"},
        {"横塘店", 0, "拒绝访问", refused},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.store);
        // A new store name each time makes a new folder, so the existing-folder question never
        // comes up.
        window.selector().typeText(r.store);
        h.shell.failWith = "拒绝访问";
        h.shell.failCode = r.code;
        // Clearing the box record makes the indexes below start at this press's first box.
        h.dialogs.clear();
        h.dialogs.answer(BoxAnswer::Yes);
        press("1");
        const auto& boxes = h.dialogs.boxes();
        // A failed shortcut still gives three boxes, with the error box in place of the
        // confirmation, and the step still ends in "创建成功".
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[1].icon, BoxIcon::Error);
        EXPECT_EQ(boxes[1].title, "错误");
        EXPECT_EQ(boxes[1].text, r.box);
        EXPECT_TRUE(logged("创建文件夹快捷方式失败: " + r.reason));
        EXPECT_EQ(boxes[2].title, "创建成功");
        EXPECT_EQ(window.store().storeName, r.store);
    }
}

TEST_F(FolderStep, ExistingFolderKeepReplaceOrCancel) {
    const struct {
        BoxAnswer answer;
        bool fileKept;
        bool recorded;
        const char* lastLog;
        const char* lastBoxTitle;
    } cases[] = {
        {BoxAnswer::Yes, true, true, "继续使用现有文件夹: ", "继续使用文件夹"},
        {BoxAnswer::No, false, true, "文件夹创建完成: ", "创建成功"},
        {BoxAnswer::Cancel, true, false, "用户取消操作", "文件夹已存在"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Each case gets its own harness and window, so a folder left by one case cannot affect
        // the next.
        Harness fresh;
        edt::EdtWindow w(fresh.session);
        w.startUp();
        const fs::path folder = fresh.drive() / frame::pathFromUtf8("松林店 2024-05-03 盘点");
        fs::create_directories(folder / frame::pathFromUtf8("处理结果"));
        const fs::path kept = folder / frame::pathFromUtf8("处理结果/1、店铺初盘-复查打印表.xls");
        // A marker file inside the folder shows whether the folder was kept or replaced.
        std::ofstream(kept) << "x";

        fresh.dialogs.answer(c.answer);
        // Only replacing goes on to the shortcut question, which this second No declines; keeping
        // and cancelling consume just the one answer.
        if (c.answer == BoxAnswer::No) fresh.dialogs.answer(BoxAnswer::No);  // no shortcut
        ASSERT_TRUE(w.press(edt::kMakeFolderButton));

        const BoxRecord& question = fresh.dialogs.boxes().at(0);
        EXPECT_EQ(question.icon, BoxIcon::Question);
        EXPECT_EQ(question.buttons, frame::BoxButtons::YesNoCancel);
        EXPECT_EQ(question.title, "文件夹已存在");
        EXPECT_EQ(question.text,
                  "文件夹已存在！\r\n\r\n是否继续使用现有文件夹？\r\n"
                  "是(Y)：使用现有文件夹，保留所有文件\r\n"
                  "否(N)：创建新文件夹（会覆盖现有文件夹）\r\n取消：退出操作");
        EXPECT_EQ(fs::exists(kept), c.fileKept);
        // Only Cancel leaves no folder recorded and no sub-folders created.
        EXPECT_EQ(w.store().folderPath.empty(), !c.recorded);
        EXPECT_EQ(fs::is_directory(folder / frame::pathFromUtf8("系统导出/存货盘点单")),
                  c.recorded);
        const std::string last = w.runLog().lines().back();
        EXPECT_NE(last.find(c.lastLog), std::string::npos) << last;
        EXPECT_EQ(fresh.dialogs.last().title, c.lastBoxTitle);
        // Every queued answer was consumed, so no unexpected question box was shown or skipped.
        EXPECT_TRUE(fresh.dialogs.scriptUsedUp());
        EXPECT_TRUE(fresh.shell.shortcuts.empty());
    }
}

// Pre-creating 系统导出/预盘单 and 处理结果 leaves three sub-folders to create, and only those three appear
// in the log as missing.
TEST_F(FolderStep, KeepingCreatesOnlyMissingSubFolders) {
    fs::create_directories(sub("系统导出/预盘单"));
    fs::create_directories(sub("处理结果"));
    h.dialogs.answer(BoxAnswer::Yes);
    const size_t before = logLines().size();
    press("1");
    const std::vector<std::string> expected = {
        "开始执行第一步：生成盘点文件夹",
        "使用预设门店名称: 松林店",
        "生成文件夹路径: " + shown(),
        "文件夹已存在: " + shown(),
        "用户选择继续使用现有文件夹",
        "检查并创建必要的子文件夹",
        "创建缺失子文件夹: 系统导出/存货盘点单",
        "创建缺失子文件夹: 处理结果/预盘单仓库总和",
        "创建缺失子文件夹: 处理结果/存货盘点单总和",
        "日志文件初始化完成",
        "继续使用现有文件夹: " + shown(),
    };
    EXPECT_EQ(logTexts(before), expected);
    EXPECT_EQ(h.dialogs.last().text,
              "继续使用现有文件夹！\r\n\r\n路径: " + shown() +
                  "\r\n\r\n所有现有文件已被保留。\r\n可以继续执行后续操作。");
}

TEST_F(FolderStep, RefusalsOnDriveD) {
    // A folder where the probe file should go makes the probe fail like a read-only drive.
    fs::create_directory(h.drive() / "test_permission.tmp");
    press("1");
    EXPECT_TRUE(logged("D盘没有写入权限"));
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Error);
    EXPECT_EQ(h.dialogs.last().title, "权限错误");
    EXPECT_EQ(h.dialogs.last().text,
              "D盘没有写入权限！\r\n请检查：\r\n1. D盘是否可用\r\n"
              "2. 是否以管理员身份运行程序\r\n3. 磁盘空间是否充足");
    // After the refusal, no store folder exists.
    EXPECT_FALSE(fs::exists(storeFolder()));

    // With the whole drive gone, the step stops earlier, at the existence check, and shows a
    // single error box.
    fs::remove_all(h.drive());
    h.dialogs.clear();
    press("1");
    EXPECT_TRUE(logged("D盘不存在"));
    ASSERT_EQ(h.dialogs.boxes().size(), 1u);
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Error);
    EXPECT_EQ(h.dialogs.last().title, "错误");
    EXPECT_EQ(h.dialogs.last().text, "D盘不存在，请检查！");
    EXPECT_FALSE(fs::exists(h.drive()));
    // No folder path is recorded, since neither refusal created a folder.
    EXPECT_TRUE(window.store().folderPath.empty());
}

}  // namespace
}  // namespace tandorel::test
