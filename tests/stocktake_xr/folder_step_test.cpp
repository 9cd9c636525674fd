// Step 1 of the 星锐 window and 继续今天的盘点, which takes up a folder step 1 made in an
// earlier run without touching it.

#include <gtest/gtest.h>

#include "archive/archive_window.h"
#include "countsheet_xr/countsheet_window.h"
#include "frame/fs_util.h"
#include "frame/text_file.h"
#include "stocktake_edt/edt_window.h"
#include "stocktake_xr/xr_fixture.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;
using frame::BoxIcon;

// Adds nothing to XrWindowTest, so each test starts from the fixture's window with no store folder
// recorded.
class XrFolderStep : public XrWindowTest {};

TEST_F(XrFolderStep, CreatesTheTreeAndALogFileStartingAtStepOne) {
    // Answers are queued before the press because the window asks while the step runs. A fresh
    // folder raises no overwrite question, so this No goes to the step's later question.
    h.dialogs.answer(BoxAnswer::No);
    press("1");

    // These are the folders later steps use: step 2 reads 系统导出/预盘单 and writes into 处理结果/预盘单仓库总和,
    // and step 3 reads 系统导出/库存盘点单.
    for (const char* folder : {"系统导出/预盘单", "系统导出/库存盘点单", "处理结果/预盘单仓库总和",
                               "处理结果/库存盘点单总和"})
        EXPECT_TRUE(fs::is_directory(sub(folder))) << folder;
    // Steps 2 to 4 depend on this recorded path. With it left empty they refuse, as
    // StepsTwoToFourRefuseBeforeStepOne shows.
    EXPECT_EQ(window.store().folderPath, storeFolder());
    EXPECT_EQ(window.status().text(), "成功生成文件夹: " + frame::displayPath(storeFolder()));
    EXPECT_EQ(window.status().color(), frame::kGreen);
    EXPECT_EQ(h.dialogs.last().title, "创建成功");
    EXPECT_NE(h.dialogs.last().text.find(shownFolder("系统导出/预盘单")), std::string::npos);

    // The start-up lines went with the log's clearing; the file holds step 1 only.
    const std::vector<std::string> saved = savedLogTexts();
    // Guards the front() and size() - 2 indexing below; on an empty vector they would be
    // undefined.
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.front(), "开始执行第一步：生成盘点文件夹");
    // The entry at size() - 2 is the last real line, because the final entry is the empty line the
    // file ends with.
    EXPECT_EQ(saved[saved.size() - 2], "第一步完成，保存日志文件");
    EXPECT_EQ(saved.back(), "");  // the file ends with an empty line
    const std::string text = frame::readTextFile(logFile());
    // rfind(..., 0) == 0 is a prefix test: the header must be the file's very first line, ended by
    // CRLF.
    EXPECT_EQ(text.rfind("Corvelle-星锐 盘点表格处理管理系统 - 运行日志\r\n", 0), 0u);
    EXPECT_NE(text.find("门店名称: 松林店\r\n"), std::string::npos);
}

TEST_F(XrFolderStep, AnExistingFolderIsReplacedOnlyWhenTheUserSaysYes) {
    makeStoreFolder();
    const fs::path result = sub("处理结果/电子货架表.xlsx");
    frame::writeTextFile(result, "E店通的结果");

    // The first press gets No to 确认覆盖, so nothing is deleted and the result file another window
    // wrote survives.
    h.dialogs.answer(BoxAnswer::No);
    press("1");
    EXPECT_EQ(h.dialogs.last().title, "确认覆盖");
    EXPECT_EQ(h.dialogs.last().text, "文件夹已存在，是否覆盖？");
    EXPECT_TRUE(logged("用户取消覆盖操作"));
    EXPECT_TRUE(fs::exists(result));

    // The answers are used in the order asked: Yes confirms the overwrite, then No goes to the
    // step's later question.
    h.dialogs.answer(BoxAnswer::Yes);
    h.dialogs.answer(BoxAnswer::No);
    press("1");
    EXPECT_TRUE(logged("删除已存在的文件夹"));
    // The old tree is deleted rather than merged, so files that a fresh tree does not contain
    // disappear.
    EXPECT_FALSE(fs::exists(result));
    EXPECT_TRUE(fs::is_directory(sub("系统导出/库存盘点单")));
}

TEST_F(XrFolderStep, MissingDriveEndsBeforeAnythingIsCreated) {
    // Removing the fixture's drive root makes the drive check fail before any folder is made, so
    // folderPath stays empty.
    fs::remove_all(h.drive());
    press("1");
    EXPECT_EQ(h.dialogs.last().text, "D盘不存在，请检查！");
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Error);
    EXPECT_TRUE(logged("错误：D盘不存在"));
    EXPECT_TRUE(window.store().folderPath.empty());
}

TEST_F(XrFolderStep, StepsTwoToFourRefuseBeforeStepOne) {
    for (const char* step : {"2", "3", "4"}) {
        // Clearing before each press lets size() == 1 prove that each step raises exactly one box
        // of its own.
        h.dialogs.clear();
        press(step);
        ASSERT_EQ(h.dialogs.boxes().size(), 1u) << step;
        EXPECT_EQ(h.dialogs.last().title, "未创建文件夹");
        EXPECT_EQ(h.dialogs.last().text, "请先点击\"生成盘点文件夹\"按钮创建文件夹！");
        EXPECT_EQ(logTexts().back(), "错误：请先创建盘点文件夹");
    }
}

// A second program run: the folder exists, this window has recorded nothing.
class XrResume : public XrWindowTest {
protected:
    // Leaves the folder and an export on disk but resets the window's record, as a new program run
    // would find them.
    void prepareEarlierRun() {
        makeStoreFolder();
        frame::writeTextFile(sub("系统导出/预盘单/A区.xls"), "export");
        window.store() = {};
    }
};

TEST_F(XrResume, RecordsTodaysFolderWithoutTouchingIt) {
    prepareEarlierRun();
    // Captured before resume so the later save can be compared line by line with what the earlier
    // run wrote.
    const std::vector<std::string> before = savedLogTexts();

    // canResume only checks; resume records the folder, and neither should raise a dialog on
    // success.
    ASSERT_TRUE(window.canResume());
    EXPECT_TRUE(window.resume());
    EXPECT_TRUE(h.dialogs.boxes().empty());
    EXPECT_EQ(window.store().folderPath, storeFolder());
    EXPECT_EQ(window.store().storeName, "松林店");
    EXPECT_EQ(window.store().folderName, "松林店 2024-05-03 盘点");
    EXPECT_TRUE(fs::exists(sub("系统导出/预盘单/A区.xls")));
    EXPECT_EQ(window.status().color(), frame::kGreen);

    // The next save keeps the earlier run's lines above this run's.
    press("2");
    const std::vector<std::string> after = savedLogTexts();
    ASSERT_GT(after.size(), before.size());
    // before.end() - 1 leaves out the earlier file's trailing empty line. This run's first line,
    // 开始继续今天的盘点, takes its place at index before.size() - 1.
    EXPECT_TRUE(std::equal(before.begin(), before.end() - 1, after.begin()));
    EXPECT_EQ(after[before.size() - 1], "开始继续今天的盘点");
    EXPECT_EQ(after[after.size() - 2], "第二步完成，保存日志文件");
}

TEST_F(XrResume, MissingFolderIsRefusedAndNothingIsCreated) {
    // The fixture never made the folder here, so both calls fail, and resume must not create it.
    EXPECT_FALSE(window.canResume());
    EXPECT_FALSE(window.resume());
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Warning);
    EXPECT_EQ(h.dialogs.last().title, "继续今天的盘点");
    EXPECT_NE(h.dialogs.last().text.find(frame::displayPath(storeFolder())), std::string::npos);
    EXPECT_EQ(logTexts().back(), "错误：今天的文件夹不存在：" + frame::displayPath(storeFolder()));
    EXPECT_TRUE(window.store().folderPath.empty());
    EXPECT_FALSE(fs::exists(storeFolder()));
}

TEST_F(XrResume, FollowsTheSelectedStoreAndTheDay) {
    prepareEarlierRun();
    // Index 1 is a store other than the one the folder was made for, so no folder of that name
    // exists.
    window.selector().pick(1);
    EXPECT_FALSE(window.canResume());
    window.selector().pick(0);
    EXPECT_TRUE(window.canResume());
    // One second into 2024-05-04 the expected name carries the new date. The 2024-05-03 folder no
    // longer counts.
    h.clock.set({2024, 5, 4, 0, 0, 1});
    EXPECT_FALSE(window.canResume());
}

// Builds a bare Harness with no fixture, so each window is created and started by hand on one
// shared session.
TEST(OtherWindowsResume, EdtAppendsToTheFoldersLogAndArchiveOnlyChecks) {
    Harness h;
    {
        edt::EdtWindow first(h.session);
        first.startUp();
        h.dialogs.answer(BoxAnswer::No);
        first.press(edt::kMakeFolderButton);
        // Forgetting the Edt record, and ending the block that destroys the window, stand in for
        // the end of a first run.
        h.session.store(frame::WindowKind::Edt) = {};
    }
    const fs::path folder = h.drive() / frame::pathFromUtf8("松林店 2024-05-03 盘点");
    const fs::path log = folder / frame::pathFromUtf8("处理结果/E店通软件运行日志.txt");
    const std::string earlier = frame::readTextFile(log);

    edt::EdtWindow second(h.session);
    second.startUp();
    ASSERT_TRUE(second.resume());
    EXPECT_EQ(second.store().folderPath, folder);
    const std::string now = frame::readTextFile(log);
    // The earlier log text must remain an exact prefix of the file after resume.
    EXPECT_EQ(now.rfind(earlier, 0), 0u) << "the earlier lines must stay at the top";
    // The search starts at earlier.size(), so the resume line must be among the appended lines.
    EXPECT_NE(now.find("继续使用今天的文件夹: ", earlier.size()), std::string::npos);

    countsheet::CountSheetWindow sheets(h.session);
    sheets.startUp();
    // The count-sheet window's folder name has no spaces and a different suffix. The Edt folder
    // does not satisfy it until its own folder is made.
    EXPECT_FALSE(sheets.resume());  // its folder has another name
    fs::create_directories(h.drive() /
                           frame::pathFromUtf8("松林店2024-05-03星锐库存盘点单处理上传E店通"));
    EXPECT_TRUE(sheets.resume());

    archive::ArchiveWindow archive(h.session);
    archive.startUp();
    // The archive window likewise needs its own dated folder. canResume turns true only once that
    // folder exists, and resume then succeeds.
    EXPECT_FALSE(archive.canResume());
    fs::create_directories(h.drive() /
                           frame::pathFromUtf8("松林店 2024-05-03 门店商品档案数据处理"));
    EXPECT_TRUE(archive.canResume());
    EXPECT_TRUE(archive.resume());
}

}  // namespace
}  // namespace tandorel::test
