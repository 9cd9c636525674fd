// Step 1 of the product archive window and the frame every other step runs in: the
// folder derived at each press, the refusals, the error numbers of a failed creation
// and the log file that grows by one block per completed step.

#include <gtest/gtest.h>

#include <fstream>

#include "archive/archive_step.h"
#include "archive_fixture.h"
#include "frame/fs_util.h"
#include "frame/text_file.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using archive::StepEnd;
using frame::BoxIcon;

class ArchiveFolderStep : public ArchiveWindowTest {
protected:
    // Runs a step body inside the shared frame, as a step button would.
    void runStep(const archive::StepBody& body) {
        archive::runArchiveStep(window.context(), "开始执行第九步：供应商资料处理", body);
    }
};

TEST_F(ArchiveFolderStep, CreatesTheTreeLogFileAndShortcut) {
    // The line names the file the platform wrote, whatever kind of link that is.
    h.shell.shortcutExtension = ".desktop";
    press("1");

    const std::string root = frame::displayPath(archiveFolder());
    const std::vector<std::string> expected = {
        "开始执行第一步：创建文件夹结构...",
        "当前日期：2024-05-03",
        "使用预设门店：松林店",
        "主文件夹名称：松林店 2024-05-03 门店商品档案数据处理",
        "创建主文件夹：" + root,
        "创建系统导出文件夹：" + shown("系统导出"),
        "创建预盘单文件夹：" + shown("系统导出/预盘单"),
        "创建批发销售单文件夹",
        "创建处理结果文件夹：" + shown("处理结果"),
        "创建预盘单货号文件夹：" + shown("处理结果/预盘单货号"),
        "创建批发销售单货号文件夹",
        "日志文件初始化完成：" + frame::displayPath(logFile()),
        "桌面快捷方式创建成功：" +
            frame::displayPath(
                h.shell.desktop /
                frame::pathFromUtf8("松林店 2024-05-03 门店商品档案数据处理.desktop")),
        "桌面快捷方式创建完成",
        "文件夹结构创建完成",
        "日志已保存到：" + frame::displayPath(logFile()),
    };
    EXPECT_EQ(logTexts(), expected);
    for (const char* s : {"系统导出/预盘单", "系统导出/批发销售单", "处理结果/预盘单货号",
                          "处理结果/批发销售单货号"})
        EXPECT_TRUE(fs::is_directory(sub(s))) << s;
    EXPECT_FALSE(fs::exists(sub("待上传新系统资料")));

    // Asked nothing: one box, the success report.
    ASSERT_EQ(h.dialogs.boxes().size(), 1u);
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Information);
    EXPECT_EQ(h.dialogs.last().title, "成功");
    EXPECT_EQ(h.dialogs.last().text, "文件夹结构创建成功！\r\n主路径：" + root + "\r\n系统导出：" +
                                         shown("系统导出") + "\r\n处理结果：" + shown("处理结果"));

    ASSERT_EQ(h.shell.shortcuts.size(), 1u);
    const frame::Shortcut& link = h.shell.shortcuts[0];
    EXPECT_EQ(link.target, archiveFolder());
    EXPECT_EQ(link.workingDirectory, archiveFolder());
    EXPECT_EQ(link.description, "门店商品档案数据处理文件夹");
    EXPECT_EQ(link.icon, "");
    EXPECT_EQ(link.windowStyle, 0);

    // GB18030 with CR LF: the header, then the step's block (its last line, the one that
    // says where it was saved, stays on screen only) and one empty line.
    const std::string bytes = fileBytes(logFile());
    const std::string rule(52, '=');
    std::string block;
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        block += "[2024-05-03 14:07:09] " + expected[i] + "\r\n";
    EXPECT_EQ(bytes, frame::toGb18030(rule +
                                      "\r\n  门店商品档案数据处理系统运行日志\r\n"
                                      "  开始时间：2024-05-03 14:07:09\r\n" +
                                      rule + "\r\n\r\n" + block + "\r\n"));
}

TEST_F(ArchiveFolderStep, SecondRunTheSameDayChangesNothing) {
    makeArchiveFolder();
    std::ofstream(sub("系统导出/预盘单/A01.xls")) << "kept";
    const std::string logBefore = fileBytes(logFile());

    press("1");
    EXPECT_EQ(logTexts().back(), "错误：主文件夹已存在");
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Warning);
    EXPECT_EQ(h.dialogs.last().title, "提示");
    EXPECT_EQ(h.dialogs.last().text, "主文件夹已存在！");
    EXPECT_EQ(fileBytes(logFile()), logBefore);
    EXPECT_EQ(fileBytes(sub("系统导出/预盘单/A01.xls")), "kept");
    EXPECT_EQ(h.shell.shortcuts.size(), 1u);
}

TEST_F(ArchiveFolderStep, CreationFailuresByNumber) {
    // No drive D: the path is not found.
    fs::remove_all(h.drive());
    press("1");
    EXPECT_EQ(logTexts().back(), "错误：路径未找到");
    EXPECT_EQ(h.dialogs.last().title, "错误");
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Warning);
    EXPECT_EQ(h.dialogs.last().text, "路径未找到，请检查D盘是否存在！");

    // A file where the folder would go: the path cannot be used.
    fs::create_directory(h.drive());
    std::ofstream(archiveFolder()) << "a file";
    press("1");
    EXPECT_EQ(logTexts().back(), "错误：文件夹已存在或路径无效");
    EXPECT_EQ(h.dialogs.last().text, "文件夹已存在或路径无效！");
    EXPECT_TRUE(fs::is_regular_file(archiveFolder()));
    EXPECT_FALSE(fs::exists(logFile()));
}

TEST(ArchiveFolderFailure, PlatformErrorsMapOntoTheWindowsNumbers) {
    struct Case {
        std::errc error;
        int number;
    };
    const Case cases[] = {
        {std::errc::no_such_file_or_directory, 76},
        {std::errc::not_a_directory, 76},
        {std::errc::file_exists, 75},
        {std::errc::permission_denied, 75},
        {std::errc::read_only_file_system, 75},
        {std::errc::filename_too_long, 75},
        {std::errc::invalid_argument, 75},
    };
    for (const Case& c : cases)
        EXPECT_EQ(archive::classifyFolderFailure(std::make_error_code(c.error)).number, c.number)
            << std::make_error_code(c.error).message();

    // Anything else keeps the platform's own number and description.
    const std::error_code full = std::make_error_code(std::errc::no_space_on_device);
    const archive::FolderFailure other = archive::classifyFolderFailure(full);
    EXPECT_EQ(other.number, full.value());
    EXPECT_EQ(other.description, full.message());
}

TEST_F(ArchiveFolderStep, StoreNames) {
    // A custom name is trimmed; the folder carries no blanks around it.
    window.selector().pick(2);
    window.selector().typeName("  河畔店 ");
    press("1");
    EXPECT_TRUE(logged("使用自定义门店名称：河畔店"));
    EXPECT_TRUE(fs::is_directory(h.drive() /
                                 frame::pathFromUtf8("河畔店 2024-05-03 门店商品档案数据处理")));

    // Only blanks: refused, focus to the name box.
    window.selector().typeName("   ");
    window.selector().nameBoxFocusChanged(false);
    press("1");
    EXPECT_EQ(logTexts().back(), "错误：未输入自定义门店名称");
    EXPECT_EQ(h.dialogs.last().title, "提示");
    EXPECT_EQ(h.dialogs.last().text, "请输入自定义门店名称！");
    EXPECT_TRUE(window.selector().nameBox().focused);

    // A text typed into the selector selects no entry.
    window.selector().typeText("枫桥店");
    press("1");
    EXPECT_EQ(logTexts().back(), "错误：未选择门店");
    EXPECT_EQ(h.dialogs.last().text, "请选择门店！");
    EXPECT_FALSE(
        fs::exists(h.drive() / frame::pathFromUtf8("枫桥店 2024-05-03 门店商品档案数据处理")));
}

TEST_F(ArchiveFolderStep, ShortcutFailureDoesNotEndTheStep) {
    h.shell.failWith = "拒绝访问";
    press("1");
    EXPECT_TRUE(logged("警告：创建桌面快捷方式失败 - 拒绝访问"));
    EXPECT_TRUE(logged("桌面快捷方式创建完成"));
    EXPECT_EQ(h.dialogs.last().title, "成功");
    EXPECT_TRUE(fs::exists(logFile()));
}

TEST_F(ArchiveFolderStep, StepsFindTheFolderOfTodayOnly) {
    int bodyRuns = 0;
    const auto body = [&](frame::ArchiveStepContext& ctx, const archive::ArchiveFolder& f) {
        ++bodyRuns;
        EXPECT_EQ(f.root, archiveFolder());
        EXPECT_EQ(f.storeName, "松林店");
        ctx.log.write("工作");
        return StepEnd::Ran;
    };

    // Before step 1: refused in the prologue.
    runStep(body);
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"开始执行第九步：供应商资料处理",
                                                    "当前日期：2024-05-03", "使用预设门店：松林店",
                                                    "错误：主文件夹不存在，请先执行第一步"}));
    EXPECT_EQ(h.dialogs.last().text, "主文件夹不存在，请先执行第一步生成文件夹！");
    EXPECT_EQ(h.dialogs.last().title, "提示");
    EXPECT_EQ(bodyRuns, 0);

    makeArchiveFolder();
    const std::string afterStep1 = fileBytes(logFile());
    h.clock.set({2024, 5, 3, 15, 0, 0});
    runStep(body);
    EXPECT_EQ(bodyRuns, 1);
    EXPECT_EQ(logTexts().back(), "日志已保存到：" + frame::displayPath(logFile()));
    const std::string block =
        "[2024-05-03 15:00:00] 开始执行第九步：供应商资料处理\r\n"
        "[2024-05-03 15:00:00] 当前日期：2024-05-03\r\n"
        "[2024-05-03 15:00:00] 使用预设门店：松林店\r\n"
        "[2024-05-03 15:00:00] 工作\r\n\r\n";
    EXPECT_EQ(fileBytes(logFile()), afterStep1 + frame::toGb18030(block));

    // A step stopped by its own check leaves the file as it was.
    const std::string afterRun = fileBytes(logFile());
    runStep([](frame::ArchiveStepContext& ctx, const archive::ArchiveFolder& f) {
        return archive::requireFolder(ctx, f.path("系统导出/没有"), "错误：没有", "没有！")
                   ? StepEnd::Ran
                   : StepEnd::Refused;
    });
    EXPECT_EQ(logTexts().back(), "错误：没有");
    EXPECT_EQ(fileBytes(logFile()), afterRun);

    // A failure the body leaves unhandled is reported and the block still saved.
    runStep([](frame::ArchiveStepContext&, const archive::ArchiveFolder&) -> StepEnd {
        throw std::runtime_error("磁盘已满");
    });
    EXPECT_EQ(logTexts()[logTexts().size() - 2], "错误：磁盘已满");
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Error);
    EXPECT_NE(frame::readTextFile(logFile()).find("错误：磁盘已满\r\n"), std::string::npos);

    // After midnight the new day's folder is missing.
    h.clock.set({2024, 5, 4, 0, 0, 1});
    runStep(body);
    EXPECT_EQ(logTexts()[1], "当前日期：2024-05-04");
    EXPECT_EQ(logTexts().back(), "错误：主文件夹不存在，请先执行第一步");
    EXPECT_EQ(bodyRuns, 1);
}

TEST_F(ArchiveFolderStep, PrintingIsOfferedAndReported) {
    makeArchiveFolder();
    const fs::path table = sub("处理结果/表.xlsx");
    const auto offer = [&](frame::ArchiveStepContext& ctx, const archive::ArchiveFolder&) {
        archive::offerPrinting(ctx, "表格生成完成！\r\n是否立即打印？", table);
        return StepEnd::Ran;
    };

    h.dialogs.answer(frame::BoxAnswer::No);
    runStep(offer);
    EXPECT_TRUE(h.printer.workbooks.empty());
    EXPECT_EQ(h.dialogs.last().title, "打印确认");
    EXPECT_EQ(h.dialogs.last().buttons, frame::BoxButtons::YesNo);
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Information);

    h.dialogs.answer(frame::BoxAnswer::Yes);
    runStep(offer);
    ASSERT_EQ(h.printer.workbooks.size(), 1u);
    EXPECT_EQ(h.printer.workbooks[0], table);
    EXPECT_EQ(logTexts()[logTexts().size() - 2], "打印任务已发送");
    EXPECT_EQ(h.dialogs.last().title, "打印");
    EXPECT_EQ(h.dialogs.last().text, "打印任务已发送到打印机！");

    h.printer.failWith = "没有默认打印机";
    h.dialogs.answer(frame::BoxAnswer::Yes);
    runStep(offer);
    EXPECT_EQ(logTexts()[logTexts().size() - 2], "错误：打印时出错 - 没有默认打印机");
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Warning);
    EXPECT_EQ(h.dialogs.last().title, "打印错误");
    EXPECT_EQ(h.dialogs.last().text, "打印时出错：没有默认打印机");
}

}  // namespace
}  // namespace tandorel::test
