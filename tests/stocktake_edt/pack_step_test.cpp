// Packing the results (E店通 step 7, 星锐 step 5): the archive read back by python's
// zipfile, the backup-copy fallback and its dialog, the size texts, and that a failed
// or interrupted write never leaves an archive under the final name.

#include "stocktake_edt/pack_step.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>

#include "edt_fixture.h"
#include "frame/fs_util.h"
#include "frame/zip_pack.h"
#include "sheet/io.h"
#include "support/file_limits.h"
#include "support/ordinary_user.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;

// Every entry as "name size utf8flag", then each entry's content checked against the
// file below the folder given as second argument.
const char* kListZip = R"(
import sys, zipfile, os
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in sorted(z.infolist(), key=lambda i: i.filename):
    utf8 = bool(i.flag_bits & 0x800) or i.filename.isascii()
    with open(os.path.join(sys.argv[2], i.filename), 'rb') as f:
        same = f.read() == z.read(i)
    print(i.filename, i.file_size, 'utf8' if utf8 else 'cp437', 'same' if same else 'DIFFERS')
)";

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

class PackStep : public EdtWindowTest {
protected:
    fs::path results() { return sub("处理结果"); }
    fs::path packFolder() { return h.drive() / frame::pathFromUtf8("盘点数据打包"); }
    fs::path archive() { return packFolder() / frame::pathFromUtf8("松林店 2024-05-03 盘点.zip"); }
    void writeResults() {
        writeFile(results() / frame::pathFromUtf8("1、店铺初盘-复查打印表.xls"),
                  std::string(3000, 'a'));
        writeFile(results() / frame::pathFromUtf8("预盘单仓库总和/预盘单仓库总和.xls"), "summary");
        writeFile(results() / frame::pathFromUtf8("电子货架表.xlsx"), "PK shelf");
    }
};

TEST_F(PackStep, ArchivesEveryResultFileWithSubFolders) {
    makeStoreFolder();
    writeResults();
    h.dialogs.answerInput(std::nullopt);  // first: cancel the save location
    press("7");
    EXPECT_EQ(logTexts().back(), "用户取消选择保存位置");
    EXPECT_FALSE(fs::exists(packFolder()));

    const size_t from = logLines().size();
    h.dialogs.answerInput(frame::displayPath(packFolder()));  // no trailing separator
    h.dialogs.answer(BoxAnswer::Yes);
    press("7");
    ASSERT_TRUE(fs::is_regular_file(archive()));

    const PyResult r = runPython(kListZip, {archive().string(), results().string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string logSize =
        std::to_string(fs::file_size(results() / frame::pathFromUtf8("E店通软件运行日志.txt")));
    // The log file goes in as it was when the packing began.
    EXPECT_NE(r.out.find("1、店铺初盘-复查打印表.xls 3000 utf8 same\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("预盘单仓库总和/预盘单仓库总和.xls 7 utf8 same\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("电子货架表.xlsx 8 utf8 same\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("E店通软件运行日志.txt"), std::string::npos) << r.out;

    const std::string shown = frame::displayPath(archive());
    const std::vector<std::string> expected = {"开始执行第七步：打包盘点文件功能",
                                               "选择保存位置: " + shown,
                                               "创建标准ZIP文件成功",
                                               "VBA压缩完成: True",
                                               "打包完成: " + shown,
                                               "用户选择打开文件夹"};
    EXPECT_EQ(logTexts(from), expected);

    const auto& boxes = h.dialogs.boxes();
    ASSERT_GE(boxes.size(), 3u);
    const BoxRecord& input = boxes[boxes.size() - 3];
    EXPECT_EQ(input.title, "保存位置");
    EXPECT_EQ(input.defaultText, frame::displayPath(packFolder()) + frame::nativeSeparator());
    EXPECT_TRUE(input.text.starts_with("请输入保存路径：\r\n（例如：")) << input.text;
    const BoxRecord& done = boxes[boxes.size() - 2];
    EXPECT_EQ(done.title, "成功");
    EXPECT_EQ(done.text, "打包完成！\r\n\r\n文件已保存到：" + shown + "\r\n文件大小：" +
                             edt::fileSizeText(archive()));
    EXPECT_EQ(h.dialogs.last().title, "打开文件夹");
    EXPECT_EQ(h.dialogs.last().text, "是否打开所在文件夹，发送文件到盘点群？");
    ASSERT_FALSE(h.shell.requests.empty());
    EXPECT_EQ(h.shell.requests.back().what, "selectFile");
    EXPECT_EQ(h.shell.requests.back().arg, frame::pathToUtf8(archive()));
    // The step's own green status gives way to the level of the last log line.
    EXPECT_EQ(window.status().text(), "信息: 用户选择打开文件夹");
}

TEST_F(PackStep, RefusesBeforeStepOne) {
    press("7");
    EXPECT_EQ(h.dialogs.last().text, "请先执行第一步生成盘点文件夹！");
    EXPECT_EQ(h.dialogs.last().title, frame::kAppTitle);
    EXPECT_EQ(logTexts().back(), "未创建主文件夹，请先执行第一步");
}

// When the archive cannot be written (the save location is a file), the results are
// copied to a backup folder and the user chooses.
TEST_F(PackStep, FallsBackToABackupCopy) {
    struct Case {
        BoxAnswer answer;
        std::string lastLine;
        bool succeeds;
    };
    for (const Case& c : {Case{BoxAnswer::Yes, "用户选择手动压缩，打开备份文件夹", true},
                          Case{BoxAnswer::No, "用户选择使用备份文件夹", true},
                          Case{BoxAnswer::Cancel, "打包失败", false}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        if (!fs::exists(storeFolder())) makeStoreFolder();
        writeResults();
        fs::remove_all(h.drive() / frame::pathFromUtf8("盘点备份"));
        const fs::path blocked = h.drive() / "blocked";
        writeFile(blocked, "a file, not a folder");
        h.clock.set({2024, 5, 3, 18, 15, 2});
        h.dialogs.answerInput(frame::displayPath(blocked) + frame::nativeSeparator());
        h.dialogs.answer(c.answer);
        if (c.succeeds) h.dialogs.answer(BoxAnswer::No);
        const size_t from = logLines().size();
        h.dialogs.clear();
        press("7");

        const fs::path backup =
            h.drive() / frame::pathFromUtf8("盘点备份/松林店 2024-05-03 盘点_20240503_181502");
        const std::string shownBackup = frame::displayPath(backup) + frame::nativeSeparator();
        EXPECT_TRUE(
            fs::is_regular_file(backup / frame::pathFromUtf8("预盘单仓库总和/预盘单仓库总和.xls")));
        EXPECT_TRUE(
            fs::is_regular_file(backup / frame::pathFromUtf8("1、店铺初盘-复查打印表.xls")));
        const std::vector<std::string> log = logTexts(from);
        EXPECT_NE(std::find(log.begin(), log.end(), "创建备份文件夹成功: " + shownBackup),
                  log.end());
        EXPECT_EQ(log.back(), c.succeeds ? "打包完成: " + shownBackup : c.lastLine);

        const auto& boxes = h.dialogs.boxes();
        const auto manual = std::find_if(boxes.begin(), boxes.end(),
                                         [](const BoxRecord& b) { return b.title == "手动压缩"; });
        ASSERT_NE(manual, boxes.end());
        EXPECT_EQ(manual->text,
                  "自动压缩功能不可用，但已创建备份文件夹。\r\n\r\n备份位置：" + shownBackup +
                      "\r\n\r\n请选择操作：\r\n? 是(Y)：打开备份文件夹，请手动压缩\r\n? "
                      "否(N)：仅使用备份文件夹\r\n? 取消：放弃操作");
        if (c.succeeds) {
            EXPECT_NE(std::find(log.begin(), log.end(), c.lastLine), log.end());
            const BoxRecord& done = *(manual + 1);
            EXPECT_EQ(done.title, "成功");
            EXPECT_TRUE(done.text.ends_with("文件大小：文件夹")) << done.text;
        } else {
            EXPECT_EQ(h.dialogs.last().text, "打包失败，请尝试手动复制文件。");
            EXPECT_EQ(h.dialogs.last().title, "提示");
        }
    }
}

// A full disk: neither the archive nor the backup copy can be written. The backup method
// fails as a whole, leaving no cut-off copy under a result's name and no half backup that
// could pass for a complete one, and the failure is told as a failed write.
TEST_F(PackStep, FullDiskFailsTheBackupCopyToo) {
    makeStoreFolder();
    writeResults();
    std::mt19937 random(7);
    std::string noise(200000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    writeFile(results() / frame::pathFromUtf8("1、店铺初盘-复查打印表.xls"), noise);
    h.dialogs.answerInput(frame::displayPath(packFolder()));
    const size_t from = logLines().size();
    {
        FileSizeLimit full(64 * 1024);
        press("7");
    }
    const std::vector<std::string> log = logTexts(from);
    const auto failed = std::find_if(log.begin(), log.end(), [](const std::string& l) {
        return l.starts_with("创建备份文件夹失败: ");
    });
    ASSERT_NE(failed, log.end()) << ::testing::PrintToString(log);
    EXPECT_NE(failed->find(std::strerror(EFBIG)), std::string::npos) << *failed;
    for (const std::string& l : log) {
        EXPECT_FALSE(l.starts_with("无法读取文件")) << l;
        EXPECT_FALSE(l.starts_with("创建备份文件夹成功")) << l;
    }
    EXPECT_EQ(log.back(), "打包失败");
    EXPECT_EQ(h.dialogs.last().text, "打包失败，请尝试手动复制文件。");
    EXPECT_TRUE(h.dialogs.scriptUsedUp());
    EXPECT_FALSE(fs::exists(archive()));
    EXPECT_TRUE(fs::is_empty(packFolder())) << "no temporary left beside the archive";
    EXPECT_TRUE(fs::is_empty(h.drive() / frame::pathFromUtf8("盘点备份")));
}

// Only results go to the count group: not the leftovers of interrupted saves or of
// spreadsheet programs holding a result open, nothing a link points to, and a name that
// is not valid text is left out and named while the rest is packed.
TEST_F(PackStep, LeavesOutLeftoversLinksAndUnnamableFiles) {
    makeStoreFolder();
    writeResults();
    TempDir outside;
    writeFile(outside / "passwd", "root:x:0:0");
    writeFile(outside / "dir" / "other.xls", "someone else's");
    fs::create_symlink(outside / "passwd", results() / "passwd");
    fs::create_directory_symlink(outside / "dir", results() / "dir");
    const std::vector<std::string> leftovers = {
        ".~2718281828电子货架表.xlsx.tmp",              // an interrupted save of an earlier version
        ".~td" + std::to_string(getpid()) + "-99.tmp",  // a save running now
        "松林店 2024-05-03 盘点.zip.x7Yq2Z",            // the zip library's own temporary
        ".~lock.1、店铺初盘-复查打印表.xls#",           // LibreOffice has it open
        "~$电子货架表.xlsx",                            // so has Excel
    };
    const std::vector<std::string> stale = {".~td999999999-4.tmp", ".~td999999999-4.tmp.Ab3dE9"};
    for (const auto& names : {leftovers, stale})
        for (const std::string& name : names)
            writeFile(results() / frame::pathFromUtf8(name), "left over");
    writeFile(results() / fs::path("\xb5\xea\xc6\xcc.xls"), "a GBK name");  // 店铺

    h.dialogs.answerInput(frame::displayPath(packFolder()));
    h.dialogs.answer(BoxAnswer::No);
    press("7");
    ASSERT_TRUE(fs::is_regular_file(archive()));
    const PyResult r = runPython(kListZip, {archive().string(), results().string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The log file grows after it is packed: its name is enough.
    const size_t logAt = r.out.find("E店通软件运行日志.txt ");
    ASSERT_NE(logAt, std::string::npos) << r.out;
    std::string out = r.out;
    out.erase(logAt, out.find('\n', logAt) + 1 - logAt);
    EXPECT_EQ(out,
              "1、店铺初盘-复查打印表.xls 3000 utf8 same\n"
              "电子货架表.xlsx 8 utf8 same\n"
              "预盘单仓库总和/预盘单仓库总和.xls 7 utf8 same\n");

    const BoxRecord& done = h.dialogs.boxes()[h.dialogs.boxes().size() - 2];
    EXPECT_EQ(done.title, "成功");
    EXPECT_NE(done.text.find("\r\n\r\n以下文件的名称无法存入压缩文件，未能打包：\r\n" +
                             frame::displayPath(results()) + frame::nativeSeparator() +
                             "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.xls - "),
              std::string::npos)
        << done.text;
    EXPECT_EQ(done.text.find("无法读取"), std::string::npos) << done.text;
    // Our own temporaries that an ended process left are cleared; nothing else is touched.
    for (const std::string& name : leftovers)
        EXPECT_TRUE(fs::exists(results() / frame::pathFromUtf8(name))) << name;
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(results() / frame::pathFromUtf8(name))) << name;
    EXPECT_TRUE(fs::exists(outside / "passwd"));
}

TEST(PackSizeText, AsTheCompletionBoxShowsIt) {
    const std::pair<std::uintmax_t, const char*> cases[] = {
        {0, "0 B"},         {800, "800 B"},       {1023, "1023 B"},
        {1024, "1.0 KB"},   {1536, "1.5 KB"},     {1075, "1.0 KB"},
        {1126, "1.1 KB"},   {5u << 20, "5.0 MB"}, {(1u << 20) - 1, "1024.0 KB"},
        {1572864, "1.5 MB"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(edt::sizeText(bytes), text) << bytes;
}

// An abandoned or failed write leaves the earlier archive exactly as it was and no
// partial file under the final name.
TEST(PackFolder, InterruptedWriteLeavesNoHalfArchive) {
    TempDir dir;
    const fs::path folder = dir / "results";
    writeFile(folder / "a.xls", std::string(200000, 'x'));
    writeFile(folder / "sub" / "b.xls", std::string(200000, 'y'));
    const fs::path archive = dir / "out.zip";

    EXPECT_THROW(frame::packFolder(folder, archive, [](double f) { return f < 0.3; }),
                 sheet::FileError);
    EXPECT_FALSE(fs::exists(archive));

    writeFile(archive, "an earlier archive");
    EXPECT_THROW(frame::packFolder(folder, archive, [](double f) { return f < 0.3; }),
                 sheet::FileError);
    std::ifstream in(archive, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier archive");
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_TRUE(e.path() == archive || e.path() == folder) << e.path();

    const frame::PackResult done = frame::packFolder(folder, archive);
    EXPECT_EQ(done.filesPacked, 2);
    EXPECT_TRUE(done.skipped.empty());
}

// A file the user may not read is named and left out; the archive holds the rest.
// Permissions mean nothing to root, so that case runs as an ordinary user.
TEST(PackFolder, UnreadableFileIsNamedAndTheRestPacked) {
    TempDir dir;
    const fs::path folder = dir / "results";
    writeFile(folder / "ok.xls", "readable");
    writeFile(folder / "locked.xls", "secret");
    fs::permissions(folder / "locked.xls", fs::perms::none);
    const fs::path archive = dir / "out.zip";

    const std::string failure = runAsOrdinaryUser(dir.path(), [&]() -> std::string {
        if (std::ifstream(folder / "locked.xls")) return "locked.xls is readable: proves nothing";
        const frame::PackResult r = frame::packFolder(folder, archive);
        if (r.filesPacked != 1 || r.skipped.size() != 1)
            return "packed " + std::to_string(r.filesPacked) + ", skipped " +
                   std::to_string(r.skipped.size());
        if (r.skipped[0].file != folder / "locked.xls") return "skipped another file";
        return r.skipped[0].reason.empty() ? "no reason given" : "";
    });
    ASSERT_EQ(failure, "");
    const PyResult r = runPython(kListZip, {archive.string(), folder.string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "ok.xls 8 utf8 same\n");
}

}  // namespace
}  // namespace tandorel::test

namespace tandorel::test {
namespace {

// The archive's own name may be as long as the file system allows (a long store name):
// neither our temporary nor the zip library's is made from it.
TEST(PackFolder, ArchiveAtTheLongestNameIsWritten) {
    TempDir dir;
    writeFile(dir / "results" / "a.xls", "a result");
    std::string name;
    for (int i = 0; i < 83; ++i) name += "店";  // 249 bytes
    name += "aa.zip";
    ASSERT_EQ(name.size(), 255u);
    const fs::path archive = dir / "out" / frame::pathFromUtf8(name);
    fs::create_directories(archive.parent_path());
    EXPECT_EQ(frame::packFolder(dir / "results", archive).filesPacked, 1);
    const PyResult r = runPython(kListZip, {archive.string(), (dir / "results").string()});
    EXPECT_EQ(r.out, "a.xls 8 utf8 same\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(archive.parent_path()), {}), 1);
}

}  // namespace
}  // namespace tandorel::test
