// Steps 2 to 4 of the product archive window: item codes of pre-count and wholesale
// sales exports written by xlwt, the GB18030 code files byte for byte, and the merge.

#include <gtest/gtest.h>

#include <fstream>

#include "archive_fixture.h"
#include "frame/fs_util.h"
#include "frame/text_file.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxIcon;

const std::vector<Cell> kHeader = {S("行号"), S("货号"), S("品名")};

class CodeSteps : public ArchiveWindowTest {
protected:
    fs::path preCountFile() { return sub("处理结果/预盘单货号/松林店所有购销和代销商品货号.txt"); }
    fs::path wholesaleFile() { return sub("处理结果/批发销售单货号/松林店所有联营商品货号.txt"); }
    fs::path mergedFile() { return sub("处理结果/松林店所有在售商品货号.txt"); }
    static std::string lines(std::initializer_list<const char*> codes) {
        std::string out;
        for (const char* c : codes) out += std::string(c) + "\r\n";
        return frame::toGb18030(out + "\r\n");
    }

    void writeExports() {
        XlsFile b = xls(sub("系统导出/预盘单/B.xls"), {});
        // Only the sheet shown on opening is read.
        b.sheets = {{"其他", {kHeader, {1.0, S("不读")}}},
                    {"预盘", {kHeader, {1.0, S("0123")}, {2.0, S("新码")}}}};
        b.active = 1;
        writeXls({
            xls(sub("系统导出/预盘单/A.xls"),
                {kHeader,
                 {1.0, S(" 0123 "), S("可乐")},
                 {2.0, S("ABC")},
                 {3.0, S("abc")},
                 {4.0, S("货号")},  // a repeated header
                 {5.0, _},
                 {6.0, 6901234567892.0},
                 {7.0, S("合计")}}),  // a pre-count sheet has no total line: a code
            b,
            xls(sub("系统导出/批发销售单/W1.xls"),
                {kHeader, {1.0, S("W-1")}, {2.0, S("合计")}, {3.0, S("0123")}, {_, S("末行")}}),
            xls(sub("系统导出/批发销售单/W2.xls"),
                {kHeader, {1.0, S("W-1")}, {2.0, S("W-2")}, {3.0, S("W-3")}}),
        });
    }
};

TEST_F(CodeSteps, PreCountCodesInFirstOccurrenceOrder) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    writeExports();
    std::ofstream(sub("系统导出/预盘单/C.xls")) << "not a workbook";
    std::ofstream(sub("系统导出/预盘单/D.xlsx")) << "not listed";
    std::ofstream(preCountFile()) << "an earlier list";
    const std::string logBefore = fileBytes(logFile());

    press("2");
    EXPECT_EQ(fileBytes(preCountFile()),
              lines({"0123", "ABC", "abc", "6901234567892", "合计", "新码"}));

    const std::string out = shown("处理结果/预盘单货号/松林店所有购销和代销商品货号.txt");
    std::vector<std::string> got = logTexts();
    // The reader's own reason for the broken file is not ours to fix here.
    const std::string brokenPrefix = "错误：处理文件 C.xls 时出错 - ";
    ASSERT_GT(got.size(), 12u);
    EXPECT_TRUE(got[12].starts_with(brokenPrefix)) << got[12];
    got[12] = brokenPrefix;
    const std::vector<std::string> expected = {
        "开始执行第二步：预盘单导出货号",
        "当前日期：2024-05-03",
        "使用预设门店：松林店",
        "开始处理预盘单文件...",
        "输出文件路径：" + out,
        "正在处理文件 (1)：A.xls",
        "  文件总行数：8",
        "  本文件新增 5 个货号",
        "正在处理文件 (2)：B.xls",
        "  文件总行数：3",
        "  本文件新增 1 个货号",
        "正在处理文件 (3)：C.xls",
        brokenPrefix,
        "共处理 3 个Excel文件",
        "开始整理货号数据，共 6 个货号",
        "货号文件保存成功：" + out,
        "预盘单货号提取完成，共提取 6 个货号",
        "日志已保存到：" + frame::displayPath(logFile()),
    };
    EXPECT_EQ(got, expected);

    // The broken file's box, then the report.
    ASSERT_EQ(h.dialogs.boxes().size(), 2u);
    EXPECT_EQ(h.dialogs.boxes()[0].title, "文件处理错误");
    EXPECT_EQ(h.dialogs.boxes()[0].icon, BoxIcon::Warning);
    EXPECT_TRUE(h.dialogs.boxes()[0].text.starts_with("处理文件 C.xls 时出错："));
    EXPECT_EQ(h.dialogs.last().title, "完成");
    EXPECT_EQ(h.dialogs.last().text, "预盘单货号提取完成！\r\n共提取 6 个货号\r\n保存位置：" + out);
    // The step's block went to the log file, after step 1's.
    const std::string logText = frame::readTextFile(logFile());
    EXPECT_EQ(fileBytes(logFile()).substr(0, logBefore.size()), logBefore);
    EXPECT_NE(logText.find("] 预盘单货号提取完成，共提取 6 个货号\r\n"), std::string::npos);
}

TEST_F(CodeSteps, WholesaleSheetsNeverReadTheirLastRowAndMergeFollows) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    writeExports();

    press("3");
    // W1's last row holds 末行 in column B: never read; 合计 is skipped in these sheets.
    EXPECT_EQ(fileBytes(wholesaleFile()), lines({"W-1", "0123", "W-2"}));
    EXPECT_TRUE(logged("  文件总行数：5"));
    EXPECT_TRUE(logged("  本文件新增 1 个货号"));
    EXPECT_TRUE(logged("批发销售单货号提取完成，共提取 3 个货号"));
    EXPECT_EQ(h.dialogs.last().text,
              "批发销售单货号提取完成！\r\n共提取 3 个货号\r\n保存位置：" +
                  shown("处理结果/批发销售单货号/松林店所有联营商品货号.txt"));

    // Step 4 before step 2 has run: refused, nothing reaches the log file.
    const std::string logBefore = fileBytes(logFile());
    press("4");
    EXPECT_EQ(logTexts().back(), "错误：预盘单货号文件不存在，请先执行第二步");
    EXPECT_EQ(h.dialogs.last().text, "预盘单货号文件不存在，请先执行第二步！");
    EXPECT_EQ(fileBytes(logFile()), logBefore);

    // Pre-count codes first, then the wholesale codes not yet listed; blank lines and
    // blanks around codes in the files are ignored.
    std::ofstream(preCountFile(), std::ios::binary)
        << frame::toGb18030("0123\r\n  可乐 \r\n\r\nW-2\r\n\r\n");
    press("4");
    EXPECT_EQ(fileBytes(mergedFile()), lines({"0123", "可乐", "W-2", "W-1"}));
    const std::string merged = shown("处理结果/松林店所有在售商品货号.txt");
    const std::vector<std::string> expected = {
        "开始执行第四步：所有货号合并整理",
        "当前日期：2024-05-03",
        "使用预设门店：松林店",
        "开始合并整理货号文件...",
        "预盘单货号文件：" + frame::displayPath(preCountFile()),
        "批发销售单货号文件：" + frame::displayPath(wholesaleFile()),
        "输出文件：" + merged,
        "正在读取预盘单货号文件...",
        "预盘单货号读取完成，共 3 个货号",
        "正在读取批发销售单货号文件...",
        "批发销售单货号读取完成，共 4 个货号",
        "开始整理合并后的货号数据...",
        "合并货号文件保存成功：" + merged,
        "所有货号合并整理完成，共 4 个货号",
        "日志已保存到：" + frame::displayPath(logFile()),
    };
    EXPECT_EQ(logTexts(), expected);
    EXPECT_EQ(h.dialogs.last().title, "完成");
    EXPECT_EQ(h.dialogs.last().text,
              "所有货号合并整理完成！\r\n共合并 4 个货号\r\n保存位置：" + merged);
}

TEST_F(CodeSteps, NothingToExtract) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();

    // No workbook in the folder.
    press("2");
    EXPECT_EQ(logTexts().back(), "日志已保存到：" + frame::displayPath(logFile()));
    EXPECT_TRUE(logged("错误：在预盘单文件夹中未找到.xls文件"));
    EXPECT_EQ(h.dialogs.last().text, "在预盘单文件夹中未找到.xls文件！");

    // Workbooks without a code: nothing is written.
    writeXls({xls(sub("系统导出/批发销售单/W.xls"), {kHeader, {1.0, S("只有末行")}})});
    press("3");
    EXPECT_TRUE(logged("错误：未在.xls文件中找到货号数据"));
    EXPECT_EQ(h.dialogs.last().text, "未在.xls文件中找到货号数据！");
    EXPECT_FALSE(fs::exists(wholesaleFile()));

    // The folder itself gone: refused before the worker.
    fs::remove_all(sub("系统导出/批发销售单"));
    const std::string logBefore = fileBytes(logFile());
    press("3");
    EXPECT_EQ(logTexts().back(), "错误：批发销售单文件夹不存在");
    EXPECT_EQ(h.dialogs.last().text, "批发销售单文件夹不存在！");
    EXPECT_EQ(fileBytes(logFile()), logBefore);

    // Both code files empty of codes: the merge has nothing.
    std::ofstream(preCountFile()) << "\r\n";
    std::ofstream(wholesaleFile()) << "  \r\n";
    press("4");
    EXPECT_TRUE(logged("错误：合并后未找到任何货号数据"));
    EXPECT_EQ(h.dialogs.last().text, "合并后未找到任何货号数据！");
}

}  // namespace
}  // namespace tandorel::test
