/*
 * Tests three run logs that share logLine's timestamp format. EdtRunLog shows lines in a bound
 * list, sets a status label by level, and appends to a file under the store's results folder once
 * initFile has made it. BufferedRunLog keeps its lines in a text buffer and rewrites the whole
 * file under a header on each save. ArchiveRunLog appends one block per save to a file the caller
 * names. The harness clock gives one fixed time, so every expected line can be written out in
 * full, and write failures must surface as status or log lines instead of exceptions.
 */
#include "frame/run_log.h"

#include <gtest/gtest.h>

#include "frame/fs_util.h"
#include "frame/step_context.h"
#include "frame/text_file.h"
#include "support/harness.h"

namespace tandorel::frame {
namespace {

namespace fs = std::filesystem;

TEST(RunLog, LineFormat) {
    struct Case {
        LocalTime t;
        const char* line;
    } cases[] = {
        {{2024, 5, 3, 14, 7, 9}, "[2024-05-03 14:07:09] 程序初始化完成"},
        {{2025, 12, 31, 0, 0, 0}, "[2025-12-31 00:00:00] 程序初始化完成"},
        {{2024, 1, 1, 23, 59, 59}, "[2024-01-01 23:59:59] 程序初始化完成"},
    };
    // Every field below the year is zero-padded to two digits, so hour 0 prints as 00 and month 5
    // as 05.
    for (const auto& c : cases) EXPECT_EQ(logLine(c.t, "程序初始化完成"), c.line);
    EXPECT_EQ(formatDate({2024, 5, 3, 14, 7, 9}), "2024-05-03");
}

// A store folder recorded by step 1, on the harness's drive D:.
struct StoreFixture : test::Harness {
    // Fills StoreState as step 1 would and creates the store folder, but not its results
    // subfolder, so the logs under test must create that folder themselves.
    StoreFixture() {
        store.folderName = "松林店 2024-05-03 盘点";
        store.storeName = "松林店";
        store.folderPath = drive() / pathFromUtf8(store.folderName);
        fs::create_directories(store.folderPath);
    }
    fs::path results() const { return store.folderPath / pathFromUtf8("处理结果"); }
    // The expected header: title, time, store name and the folder path in display form, then a
    // rule of 50 '=' signs, each line ended by CR LF.
    std::string header(const char* title) const {
        return std::string(title) + "\r\n生成时间: 2024-05-03 14:07:09\r\n门店名称: 松林店\r\n" +
               "文件夹路径: " + displayPath(store.folderPath) + "\r\n" + std::string(50, '=') +
               "\r\n";
    }
    StoreState store;
    StatusLabel status;
};

// Each level sets its own caption prefix and colour on the status label, while the stored line
// carries only the time and the message.
TEST(EdtRunLog, LevelsDriveTheStatusLabel) {
    struct Case {
        LogLevel level;
        const char* caption;
        std::uint32_t color;
    } cases[] = {
        {LogLevel::Info, "信息: 开始", 0x0000FF},
        {LogLevel::Success, "成功: 开始", 0x00FF00},
        {LogLevel::Warning, "警告: 开始", 0xFF00FF},
        {LogLevel::Error, "错误: 开始", 0xFF0000},
    };
    test::Harness h;
    StoreState store;
    StatusLabel status;
    EdtRunLog log(h.clock, status, store);
    log.bind();
    for (const auto& c : cases) {
        log.write(c.level, "开始");
        EXPECT_EQ(status.text(), c.caption);
        EXPECT_EQ(status.color(), c.color);
        EXPECT_EQ(log.lines().back(), "[2024-05-03 14:07:09] 开始")
            << "the level is not in the line";
    }
    // After four writes the selection sits on the last line, index 3.
    EXPECT_EQ(log.selectedLine(), 3);
}

// Without bind the log keeps no lines, yet the status label still shows the message.
TEST(EdtRunLog, UnboundLogShowsNoLines) {
    test::Harness h;
    StoreState store;
    StatusLabel status;
    EdtRunLog log(h.clock, status, store);
    log.write(LogLevel::Info, "选择预设门店: 松林店");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(status.text(), "信息: 选择预设门店: 松林店");
}

// Lines written before initFile are not lost: they go into the new file after the header and
// before the init line.
TEST(EdtRunLog, SecondInitRecreatesTheFileFromTheShownLines) {
    StoreFixture f;
    EdtRunLog log(f.clock, f.status, f.store);
    log.bind();
    log.appendPlain("软件启动 - Corvelle-E店通 盘点表格处理管理系统");
    log.write(LogLevel::Info, "程序初始化完成");
    log.initFile();
    fs::path file = f.results() / u8"E店通软件运行日志.txt";
    EXPECT_EQ(f.store.logFilePath, file);
    const std::string t = "[2024-05-03 14:07:09] ";
    const std::string first = f.header("Corvelle-E店通 盘点表格处理管理系统 - 运行日志") + t +
                              "软件启动 - Corvelle-E店通 盘点表格处理管理系统\r\n" + t +
                              "程序初始化完成\r\n" + t + "日志文件初始化完成\r\n";
    EXPECT_EQ(readTextFile(file), first);

    log.write(LogLevel::Success, "第一次");
    log.clearDisplay();
    // After the clear the file still holds the first write; only the shown list was emptied, and
    // the clear's own notice was logged.
    log.write(LogLevel::Info, "第二次");
    EXPECT_EQ(readTextFile(file),
              first + t + "第一次\r\n" + t + "日志显示已清空\r\n" + t + "第二次\r\n")
        << "lines after the file exists are appended at once";

    // A second initFile rewrites the file from the lines shown now, so the write made before
    // clearDisplay drops out of the file.
    log.initFile();
    EXPECT_EQ(readTextFile(file), f.header("Corvelle-E店通 盘点表格处理管理系统 - 运行日志") + t +
                                      "日志显示已清空\r\n" + t + "第二次\r\n" + t +
                                      "日志文件初始化完成\r\n")
        << "the file holds the header and the lines still shown, not the old content";
}

TEST(EdtRunLog, MissingFileIsRecreatedWithItsHeader) {
    StoreFixture f;
    EdtRunLog log(f.clock, f.status, f.store);
    log.bind();
    log.initFile();
    // Deleting the file between writes makes the next write create it again, header first.
    fs::remove(f.store.logFilePath);
    log.write(LogLevel::Warning, "文件已存在");
    EXPECT_EQ(readTextFile(f.store.logFilePath),
              f.header("Corvelle-E店通 盘点表格处理管理系统 - 运行日志") +
                  "[2024-05-03 14:07:09] 文件已存在\r\n");
}

TEST(EdtRunLog, UnwritableLogFileNeverStopsLogging) {
    StoreFixture f;
    // A folder where the file should be: no write can succeed, whoever runs the test.
    fs::create_directories(f.results() / u8"E店通软件运行日志.txt");
    EdtRunLog log(f.clock, f.status, f.store);
    log.bind();
    // Neither init nor a later write may throw; the status label and the shown line still update.
    EXPECT_NO_THROW(log.initFile());
    EXPECT_NO_THROW(log.write(LogLevel::Success, "完成"));
    EXPECT_EQ(f.status.text(), "成功: 完成");
    EXPECT_EQ(log.lines().back(), "[2024-05-03 14:07:09] 完成");
}

TEST(EdtRunLog, ExportCopiesTheFile) {
    StoreFixture f;
    EdtRunLog log(f.clock, f.status, f.store);
    log.bind();
    log.initFile();
    fs::path target = f.temp / "备份" / "运行日志.txt";
    f.dialogs.answerInput(pathToUtf8(target));
    // exportFile asks for a target in an input box that defaults to the current log file, copies
    // the file, and then reports in a second box.
    log.exportFile(f.dialogs);
    ASSERT_EQ(f.dialogs.boxes().size(), 2u);
    const auto& ask = f.dialogs.boxes()[0];
    EXPECT_EQ(ask.title, "导出日志");
    EXPECT_EQ(ask.text, "请输入导出路径和文件名：\r\n例如：C:\\日志备份\\运行日志.txt");
    EXPECT_EQ(ask.defaultText, displayPath(f.store.logFilePath));
    EXPECT_EQ(f.dialogs.last().title, "导出完成");
    EXPECT_EQ(f.dialogs.last().text, "日志文件导出成功！");
    EXPECT_EQ(log.lines().back(), "[2024-05-03 14:07:09] 日志文件已导出到: " + pathToUtf8(target));
    // The copy was taken before the export line was logged.
    std::string copied = readTextFile(target);
    EXPECT_EQ(copied.find("日志文件已导出到"), std::string::npos);
    EXPECT_NE(copied.find("日志文件初始化完成"), std::string::npos);

    f.dialogs.clear();
    // nullopt stands for the user cancelling the input box.
    f.dialogs.answerInput(std::nullopt);
    log.exportFile(f.dialogs);
    EXPECT_EQ(f.dialogs.boxes().size(), 1u) << "cancel ends it";

    f.dialogs.clear();
    // With the log file gone, the export shows a failure box instead of copying.
    fs::remove(f.store.logFilePath);
    f.dialogs.answerInput(pathToUtf8(f.temp / "b.txt"));
    log.exportFile(f.dialogs);
    EXPECT_EQ(f.dialogs.last().title, "导出失败");
    EXPECT_EQ(f.dialogs.last().text, "日志文件不存在，无法导出。");
}

TEST(BufferedRunLog, FileHoldsHeaderBufferAndAnEmptyLastLine) {
    StoreFixture f;
    BufferedRunLog log(f.clock, f.store, kXrLogFileName);
    log.write("启动完成");
    // clear() empties both the shown lines and the buffer, so the line written before it never
    // reaches the file.
    log.clear();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(log.buffer(), "");
    log.write("开始执行第一步：生成盘点文件夹");
    log.write("第一步完成，保存日志文件");
    EXPECT_EQ(log.buffer(),
              "[2024-05-03 14:07:09] 开始执行第一步：生成盘点文件夹\r\n"
              "[2024-05-03 14:07:09] 第一步完成，保存日志文件\r\n");
    log.saveFile();
    log.write("开始执行第二步");
    // Each save rewrites the file, so step 1's lines appear once even though the buffer was saved
    // twice.
    log.saveFile();
    EXPECT_EQ(readTextFile(f.results() / u8"星锐盘点软件运行日志.txt"),
              f.header("Corvelle-星锐 盘点表格处理管理系统 - 运行日志") + log.buffer() + "\r\n")
        << "rewritten whole: step 1's and step 2's lines under one header";
}

TEST(BufferedRunLog, SavesNothingWithoutAStoreFolderAndSwallowsFailures) {
    test::Harness h;
    StoreState none;
    // An empty StoreState has no folder path, so saveFile writes nothing and the harness drive
    // stays empty.
    BufferedRunLog log(h.clock, none, kCountSheetLogFileName);
    log.write("x");
    EXPECT_NO_THROW(log.saveFile());
    EXPECT_TRUE(fs::is_empty(h.drive()));

    StoreFixture f;
    // A directory standing where the log file should be makes the write fail, and saveFile must
    // swallow the failure.
    fs::create_directories(f.results() / kCountSheetLogFileName);
    BufferedRunLog blocked(f.clock, f.store, kCountSheetLogFileName);
    blocked.write("x");
    EXPECT_NO_THROW(blocked.saveFile());
}

TEST(ArchiveRunLog, InitAndSaveAppendOneBlockPerStep) {
    test::Harness h;
    // ArchiveRunLog holds no path; each initFile and saveFile call is given the file.
    fs::path file = h.drive() / ArchiveRunLog::kFileName;
    ArchiveRunLog log(h.clock);
    log.write("开始执行第一步：创建文件夹结构...");
    log.initFile(file);
    log.saveFile(file);
    // The save-confirmation line is logged after the block is written, so it never reaches the
    // file; clear() then drops it, and the second save adds only step 2's line and a blank
    // separator.
    EXPECT_EQ(log.lines().back(), "[2024-05-03 14:07:09] 日志已保存到：" + displayPath(file));
    log.clear();
    log.write("开始执行第二步：预盘单导出货号");
    log.saveFile(file);
    // A rule of 52 '=' frames the title and start time at the top of the file.
    const std::string rule(52, '='), t = "[2024-05-03 14:07:09] ";
    EXPECT_EQ(readTextFile(file), rule + "\r\n  门店商品档案数据处理系统运行日志\r\n" +
                                      "  开始时间：2024-05-03 14:07:09\r\n" + rule + "\r\n\r\n" +
                                      t + "开始执行第一步：创建文件夹结构...\r\n" + t +
                                      "日志文件初始化完成：" + displayPath(file) + "\r\n\r\n" + t +
                                      "开始执行第二步：预盘单导出货号\r\n\r\n");
}

TEST(ArchiveRunLog, FailuresBecomeLogLines) {
    test::Harness h;
    fs::path blocked = h.drive() / u8"日志";
    fs::create_directories(blocked);  // a folder where the file should be
    ArchiveRunLog log(h.clock);
    // Passing a directory as the file makes both calls fail; each failure is logged with its own
    // prefix followed by a reason the test does not pin down.
    log.initFile(blocked);
    EXPECT_TRUE(log.lines().back().starts_with("[2024-05-03 14:07:09] 警告：初始化日志文件失败 - "))
        << log.lines().back();
    log.saveFile(blocked);
    EXPECT_TRUE(log.lines().back().starts_with("[2024-05-03 14:07:09] 错误：保存日志文件失败 - "))
        << log.lines().back();
}

}  // namespace
}  // namespace tandorel::frame
