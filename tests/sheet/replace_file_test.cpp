// Saving over an earlier output: the earlier file stays byte for byte until a complete
// new one replaces it, and a failed save names the file, the system's reason and its code.
#include "sheet/replace_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "sheet/io.h"
#include "support/file_limits.h"
#include "support/python.h"

namespace {

namespace fs = std::filesystem;
using namespace tandorel;
using sheet::FileError;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t entriesIn(const fs::path& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

// A workbook whose saved form is far larger than the limit below (distinct texts, as a
// store's item names are).
std::unique_ptr<sheet::Workbook> largeBook() {
    auto book = sheet::Workbook::create();
    sheet::Worksheet& ws = book->sheet(0);
    for (int r = 1; r <= 20000; ++r) {
        ws.setText(r, 1, "货号" + std::to_string(r * 7919));
        ws.setNumber(r, 2, r * 1.5);
    }
    ws.merge({1, 3, 1, 6});  // goes through the package patch too
    return book;
}

TEST(ReplaceFile, FailedSavesLeaveTheEarlierFileAndSayWhy) {
    test::TempDir dir;
    const fs::path target = dir / "预盘单仓库总和.xls";
    const std::string earlier = "earlier result, not a workbook";
    const auto book = largeBook();
    struct Case {
        const char* what;
        std::function<void()> save;
        int code;
    };
    const Case cases[] = {
        {".xls on a full disk", [&] { sheet::saveWorkbook(*book, target, sheet::FileFormat::Xls); },
         EFBIG},
        // libxlsxwriter reports success for a package cut short: found all the same.
        {".xlsx on a full disk",
         [&] { sheet::saveWorkbook(*book, target, sheet::FileFormat::Xlsx); }, EFBIG},
        {"bytes on a full disk",
         [&] { sheet::replaceFileContents(target, std::string(300000, 'x')); }, EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(target, std::ios::binary) << earlier;
        try {
            test::FileSizeLimit full(64 * 1024);
            c.save();
            ADD_FAILURE() << "saved without complaint";
        } catch (const FileError& e) {
            EXPECT_EQ(e.file(), target);
            EXPECT_EQ(e.systemCode(), c.code);
            EXPECT_NE(e.reason().find(std::strerror(c.code)), std::string::npos) << e.reason();
        }
        EXPECT_EQ(bytesOf(target), earlier);
        EXPECT_EQ(entriesIn(dir.path()), 1u) << "no temporary file left behind";
    }
}

TEST(ReplaceFile, RefusedFolderNamedWithTheSystemsReason) {
    test::TempDir dir;
    std::ofstream(dir / "处理结果") << "a file where the results folder should be";
    const fs::path target = dir / "处理结果" / "电子货架表.xlsx";
    const auto book = sheet::Workbook::create();
    for (auto format : {sheet::FileFormat::Xls, sheet::FileFormat::Xlsx}) {
        try {
            sheet::saveWorkbook(*book, target, format);
            ADD_FAILURE() << "saved without complaint";
        } catch (const FileError& e) {
            EXPECT_EQ(e.file(), target);
            EXPECT_EQ(e.systemCode(), ENOTDIR);
            EXPECT_EQ(e.reason(), std::string("无法写入文件：") + std::strerror(ENOTDIR));
        }
    }
}

TEST(ReplaceFile, AWriterThatFailsLeavesNothingBehind) {
    test::TempDir dir;
    const fs::path target = dir / "out.txt";
    std::ofstream(target, std::ios::binary) << "old";
    EXPECT_THROW(sheet::replaceFile(target,
                                    [](const fs::path& temp) {
                                        std::ofstream(temp, std::ios::binary) << "half";
                                        throw std::runtime_error("stopped");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(bytesOf(target), "old");
    EXPECT_EQ(entriesIn(dir.path()), 1u);

    sheet::replaceFileContents(target, "new");
    EXPECT_EQ(bytesOf(target), "new");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

}  // namespace

// The temporary beside a target never outgrows it: every kind of save works under a name
// as long as the file system allows (255 bytes), as a long store name gives.
TEST(ReplaceFile, TargetsAtTheLongestNameStillSave) {
    test::TempDir dir;
    std::string stem;
    for (int i = 0; i < 82; ++i) stem += "店";  // 246 bytes
    const auto named = [&](const std::string& tail) {
        EXPECT_EQ(stem.size() + tail.size(), 255u);
        return dir / fs::path(std::u8string(stem.begin(), stem.end()) +
                              std::u8string(tail.begin(), tail.end()));
    };
    const fs::path xlsx = named("货a.xlsx"), xls = named("aaaaa.xls"), text = named("货号.tx");
    auto book = sheet::Workbook::create();
    book->sheet(0).setText(1, 1, "货号");
    book->sheet(0).merge({1, 1, 1, 3});  // the package is patched after libxlsxwriter wrote it
    sheet::saveWorkbook(*book, xlsx, sheet::FileFormat::Xlsx);
    sheet::saveWorkbook(*book, xls, sheet::FileFormat::Xls);
    sheet::replaceFileContents(text, "6901234567890\r\n");
    EXPECT_EQ(bytesOf(text), "6901234567890\r\n");
    EXPECT_EQ(sheet::openWorkbook(xlsx)->sheet(0).merges().size(), 1u);
    EXPECT_EQ(sheet::openWorkbook(xls)->sheet(0).value(1, 1).text, "货号");
    EXPECT_EQ(entriesIn(dir.path()), 3u);
}

// A save clears what saves of ended processes left in its folder, and only that: the
// temporary of a save still running (this process) and files of other programs stay.
TEST(ReplaceFile, SavesClearTheLeftoversOfEndedProcessesOnly) {
    test::TempDir dir;
    const std::string running = ".~td" + std::to_string(getpid()) + "-12.tmp";
    const std::vector<std::string> kept = {running, ".~td12x-1.tmp", "~$out.xlsx",
                                           ".~lock.out.xlsx#", ".~1234out.txt.tmp"};
    const std::vector<std::string> cleared = {".~td999999999-3.tmp", ".~td999999999-3.tmp.aB3xY9"};
    for (const auto& names : {kept, cleared})
        for (const std::string& name : names) std::ofstream(dir / name) << "left";
    sheet::replaceFileContents(dir / "out.txt", "new");
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    for (const std::string& name : cleared) EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_EQ(bytesOf(dir / "out.txt"), "new");
}
