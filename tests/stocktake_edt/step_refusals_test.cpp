// Steps 2 and 3 of the E店通 window refuse alike when their input is missing: no store
// folder yet, an export folder without .xls files, no export folder at all. Each refusal
// is a warning box, a log line, and no output.

#include <gtest/gtest.h>

#include <fstream>

#include "edt_fixture.h"
#include "frame/fs_util.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxIcon;

struct Refusal {
    const char* button;
    const char* exportFolder;  // under the store folder
    const char* output;        // under the store folder; must not appear
    // With no .xls in the export folder: the log lines, then the box text, which ends
    // with the folder as shown.
    std::vector<std::string> noFilesLog;
    std::string noFilesText;
    // Without the export folder: the log line and the box text, each followed by the
    // folder as shown.
    std::string missingLog;
    std::string missingText;
};

// Step 2 follows both its texts with the same guide.
const std::string kPrecountGuide =
    "\r\n\r\n操作指引：\r\n1. 打开思迅E店通 → 仓库 → 盘点业务 → 预盘单\r\n2. "
    "把所有的预盘单导出到：\r\n";

const Refusal kRefusals[] = {
    {"2",
     "系统导出/预盘单",
     "处理结果/预盘单仓库总和/预盘单仓库总和.xls",
     {"找到 0 个Excel文件"},
     "在预盘单文件夹中没有找到xls文件！" + kPrecountGuide,
     "预盘单文件夹不存在: ",
     "预盘单文件夹不存在！" + kPrecountGuide},
    {"3",
     "系统导出/存货盘点单",
     "处理结果/电子货架表.xlsx",
     {"找到 0 个存货盘点单文件", "存货盘点单文件夹中没有找到xls文件"},
     "在存货盘点单文件夹中没有找到xls文件！\r\n请将存货盘点单文件导出到：\r\n",
     "存货盘点单文件夹不存在: ",
     "存货盘点单文件夹不存在！请先导出存货盘点单文件到：\r\n"},
};

class StepRefusals : public EdtWindowTest, public ::testing::WithParamInterface<Refusal> {
protected:
    void expectWarning(const std::string& title, const std::string& text) {
        EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Warning);
        EXPECT_EQ(h.dialogs.last().title, title);
        EXPECT_EQ(h.dialogs.last().text, text);
    }
};

TEST_P(StepRefusals, MissingInputsAreRefusedWithoutOutput) {
    const Refusal& c = GetParam();
    const std::string shown = shownFolder(c.exportFolder);

    press(c.button);
    EXPECT_TRUE(logged("未创建主文件夹，请先执行第一步"));
    expectWarning("未创建文件夹", "请先点击\"生成盘点文件夹\"按钮创建文件夹！");

    makeStoreFolder();
    // Only the old .xls format is an export; a newer workbook is not taken.
    std::ofstream(sub(c.exportFolder) / "存货盘点单（A01货架）.xlsx") << "x";
    press(c.button);
    for (const std::string& line : c.noFilesLog) EXPECT_TRUE(logged(line)) << line;
    expectWarning("没有文件", c.noFilesText + shown);

    fs::remove_all(sub(c.exportFolder));
    press(c.button);
    EXPECT_TRUE(logged(c.missingLog + shown)) << c.missingLog;
    expectWarning("文件夹不存在", c.missingText + shown);

    EXPECT_FALSE(fs::exists(sub(c.output)));
    EXPECT_TRUE(h.shell.requests.empty());
}

INSTANTIATE_TEST_SUITE_P(Edt, StepRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return std::string("Step") + info.param.button;
                         });

}  // namespace
}  // namespace tandorel::test
