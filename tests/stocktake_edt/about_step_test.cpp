// 软件说明 of the E店通 window: the description box, word for word, then its log line.

#include <gtest/gtest.h>

#include "edt_fixture.h"
#include "stocktake_edt/edt_window.h"

namespace tandorel::test {
namespace {

// The about box text, one entry per line; the empty entries become the blank lines between
// sections once the lines are joined with \r\n.
const char* const kDescriptionLines[] = {
    "Corvelle-E店通 盘点表格处理管理系统",
    "",
    "版本：2.0",
    "创建日期：2025-10-18",
    "",
    "软件功能说明：",
    "1. 生成盘点文件夹 - 创建标准化的文件夹结构",
    "2. 预盘单合并处理 - 合并多个预盘单文件",
    "3. 生成电子货架表 - 创建电子货架表",
    "4. 盘点差异处理 - 处理盘点差异报表",
    "5. 复盘差异处理 - 处理复盘差异",
    "6. 店铺自查处理 - 生成自查打印表",
    "7. 打包盘点文件 - 打包处理结果文件",
    "",
    "操作步骤：",
    "1. 选择门店名称",
    "   - 预设门店：松林店、枫桥店等",
    "   - 自定义门店名称",
    "2. 点击生成盘点文件夹",
    "3. 导出预盘单到指定文件夹",
    "4. 点击预盘单合并处理",
    "5. 导出存货盘点单到指定文件夹",
    "6. 点击生成电子货架表",
    "7. 依次处理盘点差异、复盘差异、店铺自查",
    "8. 最后打包所有结果文件",
};

class AboutButton : public EdtWindowTest {};

TEST_F(AboutButton, ShowsTheDescriptionThenLogsThatTheUserViewedIt) {
    window.startUp();
    // Taken after start-up, so that logTexts(from) holds only what pressing the button adds; the
    // test expects exactly one such line.
    const size_t from = logLines().size();
    press(edt::kAboutButton);

    std::string expected;
    // Puts \r\n between entries and none after the last, so entries "a", "", "b" give "a\r\nb"
    // with a blank line between them, as "a\r\n\r\nb".
    for (size_t i = 0; i < std::size(kDescriptionLines); ++i)
        expected += (i > 0 ? "\r\n" : "") + std::string(kDescriptionLines[i]);
    ASSERT_EQ(h.dialogs.boxes().size(), 1u);
    const BoxRecord& box = h.dialogs.last();
    EXPECT_EQ(box.icon, frame::BoxIcon::Information);
    EXPECT_EQ(box.title, "软件说明");
    EXPECT_EQ(box.text, expected);
    EXPECT_NE(box.text.substr(box.text.size() - 2), "\r\n") << "no line break after the last line";
    EXPECT_EQ(logTexts(from), std::vector<std::string>{"用户查看软件说明"});
    EXPECT_EQ(window.status().text(), "信息: 用户查看软件说明");
    // The about button only shows its box and logs: it makes no shell request and sends nothing to
    // the printer.
    EXPECT_TRUE(h.shell.requests.empty());
    EXPECT_TRUE(h.printer.texts.empty());
}

}  // namespace
}  // namespace tandorel::test
