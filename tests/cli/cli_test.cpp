// The headless runner, run as the separate program it is.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/python.h"

#ifndef _WIN32
// posix_spawn gets this process's environment, so the tool sees the same variables as the test.
extern char** environ;
#endif

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;

// exitCode starts at -1, so a run that could not be started reads as -1 with empty output.
struct CliRun {
    int exitCode = -1;
    std::string out, err;
};

#ifdef _WIN32
// Under Wine the tool is started as a Linux command through the checkers' helper.
std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The command line is quoted piece by piece, and stderr is redirected into a file in a temporary
// folder, so that it can be returned apart from stdout.
CliRun cli(std::vector<std::string> args) {
    TempDir d;
    const fs::path errFile = d / "stderr.txt";
    std::string cmd = shellQuoted(TANDOREL_CLI);
    for (const auto& a : args) cmd += " " + shellQuoted(a);
    const std::u8string errName = errFile.u8string();
    cmd += " 2>" + shellQuoted(std::string(errName.begin(), errName.end()));
    const PyResult run = runCommand(cmd);
    return {run.exitCode, run.out, fileBytes(errFile)};
}
#else
// Reads until end of file or a read error, then closes the descriptor, so each pipe end is read
// and closed exactly once.
std::string drain(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    close(fd);
    return s;
}

// Starts the tool with the test's arguments, its stdout and stderr on two pipes. The child gets
// only the write ends as descriptors 1 and 2.
CliRun cli(std::vector<std::string> args) {
    args.insert(args.begin(), TANDOREL_CLI);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addclose(&fa, err[0]);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must close its copies of the write ends; otherwise drain would never see end of
    // file.
    close(out[1]);
    close(err[1]);
    CliRun r;
    if (rc != 0) return r;
    // stderr is drained on a second thread while stdout is read here, so a full pipe cannot stall
    // the child.
    std::thread errReader([&] { r.err = drain(err[0]); });
    r.out = drain(out[0]);
    errReader.join();
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit status and reports -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
#endif

// Keeps only the lines starting with "[", the timestamped log lines. Status, box and "(log
// cleared)" lines are dropped, and so is a final line with no newline.
std::vector<std::string> logLines(const std::string& out) {
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = out.find('\n', start)) != std::string::npos) {
        std::string l = out.substr(start, end - start);
        if (l.starts_with("[")) lines.push_back(l);
        start = end + 1;
    }
    return lines;
}

// kNow is passed with --now, and kT is the prefix that this time puts on each log line.
const std::string kNow = "2024-05-03 14:07:09";
const std::string kT = "[2024-05-03 14:07:09] ";

TEST(Cli, EdtStartUpPrintsItsLinesAndStatus) {
    TempDir d;
    CliRun r = cli({"edt", "--store", "松林店", "--drive-d", d.path().string(), "--now", kNow});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "status #0000FF: 信息: 选择预设门店: 松林店\n"
              "status #0000FF: 请选择门店并点击生成按钮\n"
              "(log cleared)\n" +
                  kT + "软件启动 - Corvelle-E店通 盘点表格处理管理系统\n" + kT +
                  "程序初始化完成\n"
                  "status #0000FF: 信息: 程序初始化完成\n");
    // A temporary drive D that stays empty shows that start-up wrote no files.
    EXPECT_TRUE(fs::is_empty(d.path())) << "start-up touches nothing on drive D";
}

// Compares each window's log lines in order, all sharing one temporary drive D.
TEST(Cli, EveryWindowStartsWithItsOwnLines) {
    struct Case {
        const char* window;
        std::vector<std::string> lines;
    } cases[] = {
        {"xr",
         {kT + "Corvelle-星锐 盘点表格处理管理系统 启动完成",
          kT + "请选择门店并点击生成盘点文件夹按钮开始"}},
        // The count-sheet window reports its engine clean-up whenever it closes, and the
        // runner closes the window when its buttons are done.
        {"countsheet",
         {kT + "Corvelle-星锐 盘点表格处理管理系统 启动完成",
          kT + "请选择门店并点击生成处理文件夹按钮开始", kT + "已清理Excel应用程序对象"}},
        {"archive",
         {kT + "选择预设门店：松林店", kT + "程序已启动，请选择门店并点击生成按钮",
          kT + "提示：请按顺序执行各个步骤（1-8步）", kT + std::string(42, '=')}},
    };
    TempDir d;
    for (const auto& c : cases) {
        CliRun r = cli({c.window, "--drive-d", d.path().string(), "--now", kNow});
        EXPECT_EQ(r.exitCode, 0) << c.window << r.err;
        EXPECT_EQ(logLines(r.out), c.lines) << c.window << "\n" << r.out;
    }
    // The archive's selection line is printed before its load empties the list again.
    CliRun a = cli({"archive", "--drive-d", d.path().string(), "--now", kNow});
    EXPECT_NE(a.out.find("选择预设门店：松林店\n(log cleared)\n"), std::string::npos) << a.out;
}

// Each button is listed as "button <number> <name>: <caption>", and a caption holding "/" spans
// two lines in the window.
TEST(Cli, ListsButtonsWithTheirLoadTimeCaptions) {
    TempDir d;
    CliRun r = cli({"edt", "--buttons", "--drive-d", d.path().string()});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* line :
         {"button 1 生成盘点文件夹: 1、生成盘点文件夹\n",
          "button 2 预盘单合并处理: 2、预盘单合并处理 / (导出文件到预盘单文件夹)\n",
          "button 3 生成电子货架表: 3、生成电子货架表 / (导出文件到存货盘点单文件夹)\n",
          "button 5 复盘差异处理: 5、盘点报表-复盘差异处理\n",
          "button 7 打包盘点文件: 7、打包盘点文件 / (将结果文件打包)\n",
          "button 0 软件说明: 软件说明\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    CliRun a = cli({"archive", "--buttons", "--drive-d", d.path().string()});
    EXPECT_NE(a.out.find("button 0 采购入库单处理: 补单、入库单处理\n"), std::string::npos);
    EXPECT_NE(a.out.find("button 14 商品档案上传处理: 14、商品档案上传处理\n"), std::string::npos);
}

TEST(Cli, RefusesWhatItCannotRun) {
    TempDir d;
    struct Case {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"shop"}, "unknown window"},
        {{"edt", "8"}, "no button \"8\""},
        {{"xr", "生成处理文件夹"}, "no button"},
        {{"edt", "--now", "2024-02-30 10:00:00"}, "--now"},
        {{"edt", "--store", "a", "--custom-store", "b"}, "--store"},
        {{"edt", "--answer"}, "needs a value"},
        {{"edt", "--bogus"}, "unknown option"},
    };
    // --drive-d goes right after the window name, so the refusal comes from the listed arguments.
    // Exit code 2 with the message on stderr, and the drive stays empty.
    for (auto& c : cases) {
        c.args.insert(c.args.begin() + 1, {"--drive-d", d.path().string()});
        CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[0] << " " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_empty(d.path()));
}

// Step 1 of the E店通 window: a question, boxes and a folder on drive D.
class CliStepOne : public ::testing::Test {
protected:
    CliRun step1(std::vector<std::string> extra) {
        std::vector<std::string> args = {
            "edt", "1", "--drive-d", drive.string(), "--desktop", desktop.string(), "--now", kNow};
        args.insert(args.end(), extra.begin(), extra.end());
        CliRun r = cli(args);
        return r;
    }
    // Both folders must exist before each test, since step 1 writes to drive D and the shortcut
    // question concerns the desktop.
    void SetUp() override {
        fs::create_directory(drive);
        fs::create_directory(desktop);
    }
    TempDir temp;
    fs::path drive = temp / "D", desktop = temp / "Desktop";
};

// The "no" answer turns down the shortcut. The folders are still created, and every box is echoed
// with its kind, buttons, title and text.
TEST_F(CliStepOne, AnswersQuestionsInOrderAndPrintsTheBoxes) {
    CliRun r = step1({"--store", "松林店", "--answer", "no"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(drive / u8"松林店 2024-05-03 盘点" / u8"系统导出" / u8"预盘单"));
    EXPECT_NE(r.out.find("box question yes-no \"创建快捷方式\"\n"
                         "  文件夹创建成功！是否在桌面创建快捷方式？\n"
                         "answer: no\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("box information ok \"创建成功\"\n  文件夹已成功创建在D盘！\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(kT + "用户取消创建桌面快捷方式\n"), std::string::npos);
}

// Without --answer, the tool stops at the first question, with exit code 3 and a message on
// stderr.
TEST_F(CliStepOne, StopsWhenTheAnswersRunOut) {
    CliRun r = step1({"--store", "松林店"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.out.find("box question yes-no \"创建快捷方式\""), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("no --answer left"), std::string::npos) << r.err;
}

// Each name is refused with exit code 5 and a warning box, and nothing is created: the temporary
// folder still holds only D and Desktop.
TEST_F(CliStepOne, UnsafeStoreNameTouchesNothing) {
    for (const char* name : {"../逃逸", "a:b", ".."}) {
        CliRun r = step1({"--custom-store", name});
        EXPECT_EQ(r.exitCode, 5) << "a refused step" << r.err;
        EXPECT_NE(r.out.find("box warning ok \"输入错误\"\n  门店名称不能用作文件夹名称！\n"),
                  std::string::npos)
            << r.out;
        EXPECT_TRUE(fs::is_empty(drive)) << name;
        EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 2)
            << "nothing beside drive D either";
    }
}

// `sheet pdf` runs its PDF writer as a program of its own; the workbook comes from
// openpyxl, the pages are read back with poppler's pdftotext where it is installed.
TEST(Cli, SheetPdfPrintsTheChosenSheet) {
    // 120 rows on the second sheet force at least two pages. Its title row 1 must repeat on the
    // next page, which pdftotext shows as the form feed before "货号1".
    TANDOREL_REQUIRE_PY("openpyxl");
    TempDir d;
    const fs::path in = d / "两页.xlsx", out = d / "第二页.pdf";
    auto py = runPython(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
wb.active.title = "首页"
wb.active["A1"] = "首页内容"
ws = wb.create_sheet("盘点表")
for r in range(1, 121):
    ws.cell(r, 1, "货号%d" % r)
ws.print_title_rows = "1:1"
wb.save(sys.argv[1])
)",
                        {in.string()});
    ASSERT_EQ(py.exitCode, 0) << py.out;

    CliRun r = cli({"sheet", "pdf", in.string(), out.string(), "--sheet", "盘点表"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(fs::exists(out));
    const auto text = runPython(R"(
import subprocess, sys
try:
    print(subprocess.run(["pdftotext", sys.argv[1], "-"], capture_output=True, text=True).stdout)
except FileNotFoundError:
    print("no pdftotext")
)",
                                {out.string()});
    // Without pdftotext, only the existence of the PDF is checked.
    if (text.out.find("no pdftotext") == std::string::npos) {
        EXPECT_NE(text.out.find("货号120"), std::string::npos) << text.out;
        EXPECT_EQ(text.out.find("首页内容"), std::string::npos);
        EXPECT_NE(text.out.find("\f货号1\n"), std::string::npos) << "title row on page 2";
    }

    // An unknown sheet name fails, names the sheet on stderr and leaves no PDF behind; a call
    // without an output path is a usage error, code 2.
    CliRun missing = cli({"sheet", "pdf", in.string(), (d / "x.pdf").string(), "--sheet", "没有"});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.err.find("没有"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists(d / "x.pdf"));
    EXPECT_EQ(cli({"sheet", "pdf", in.string()}).exitCode, 2);
}

}  // namespace
}  // namespace tandorel::test
