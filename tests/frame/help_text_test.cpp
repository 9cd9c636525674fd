// The manual's layout rules and its print action, without a display.

#include "frame/help_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame/fs_util.h"
#include "support/harness.h"

namespace tandorel::frame {
namespace {

// Splits only on the CR LF pair, so a lone CR or LF stays inside a line where the manual test can
// find it; text with no CR LF gives one line, and a trailing CR LF gives a final empty line.
std::vector<std::string> splitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    lines.push_back(text.substr(start));
    return lines;
}

TEST(HelpText, DisplayColumnsCountChineseAndFullWidthAsTwo) {
    struct Case {
        const char* text;
        int columns;
    } cases[] = {{"", 0},
                 {"abc |", 5},
                 {"盘点", 4},
                 {"D:\\门店 日期", 12},
                 {"（默认D盘）", 11},
                 {"操作步骤：", 10},
                 {"\xff", 1},
                 {"a\xe7\x9b", 3}};
    // Worked case: "D:\\门店 日期" has four one-column ASCII characters and four two-column CJK
    // characters, 4 + 8 = 12; the malformed byte cases must still give a column count rather than
    // fail.
    for (const Case& c : cases) EXPECT_EQ(displayColumns(c.text), c.columns) << c.text;
}

TEST(HelpText, ManualFramingAndBoxedSectionsKeepTheirRightEdge) {
    const std::string manual = manualText();
    // A first newline at index 1 means the text opens with CR LF, never a bare LF.
    EXPECT_EQ(manual.find("\n"), 1u);
    EXPECT_EQ(manual.substr(0, 4), "\r\n\r\n") << "two empty lines first";
    ASSERT_GE(manual.size(), 8u);
    // The last eight characters are the end of a rule line followed by three CR LF pairs.
    EXPECT_EQ(manual.substr(manual.size() - 8), "==\r\n\r\n\r\n") << "ends with three CR LF";

    const std::vector<std::string> lines = splitCrLf(manual);
    int boxed = 0;
    for (const std::string& line : lines) {
        // After splitting on CR LF, any CR or LF still in a line was written without its partner.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare line break: " << line;
        // Only lines that start with two spaces and then '+' or '|' are box lines; each must span
        // kManualBoxColumns display columns and end in a border character, so counting a CJK
        // character as one column would move the right edge.
        if (line.rfind("  +", 0) != 0 && line.rfind("  |", 0) != 0) continue;
        ++boxed;
        EXPECT_EQ(displayColumns(line), kManualBoxColumns) << line;
        EXPECT_TRUE(line.back() == '|' || line.back() == '+') << line;
    }
    // The total proves that the prefix test caught every box line: a box line that lost its indent
    // would be skipped and lower the count.
    EXPECT_EQ(boxed, 81) << "seven boxes, every line checked";

    // The contact lines stand between the empty line under the support heading and the hours.
    const auto hours = std::find(lines.begin(), lines.end(), "服务时间：工作日 9:00-18:00");
    ASSERT_NE(hours, lines.end());
    // Stepping back four lines needs that many lines above the hours line; ASSERT stops the test
    // before it iterates past the beginning.
    ASSERT_GE(hours - lines.begin(), 4);
    EXPECT_EQ(*(hours - 1), std::string("官方网站：[") + kSupportWebsite + "]");
    EXPECT_EQ(*(hours - 2), std::string("联系电话：[") + kSupportPhone + "]");
    EXPECT_EQ(*(hours - 3), "");
    EXPECT_EQ(*(hours - 4), "==============================================");
    // The line is looked up whole, spaces included, so the padding after its last CJK character
    // must bring it exactly to the box width.
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "  |   -预设门店：松林店等                      |"),
        lines.end())
        << "the preset-store line is padded after 等";
}

TEST(HelpText, PrintAsksFirstAndReportsTheOutcome) {
    using Kind = PrintOutcome::Kind;
    const std::string pdf = "/tmp/使用说明.pdf";
    const std::string savedText =
        "已保存为PDF文件：" + displayPath(pdf) + "\r\n\r\n是否打开该PDF文件？";
    struct Case {
        std::vector<BoxAnswer> answers;
        bool printerFails;
        Kind outcome;
        bool printed;  // what printManual returns
        size_t boxes;
        BoxIcon lastIcon;
        const char* lastTitle;
        std::string lastText;
        bool opensPdf;
    } cases[] = {
        {{BoxAnswer::No},
         false,
         Kind::Printed,
         false,
         1,
         BoxIcon::Question,
         "打印说明",
         "是否将使用说明发送到打印机？\r\n建议使用A4纸张进行打印。",
         false},
        {{BoxAnswer::Yes},
         false,
         Kind::Printed,
         true,
         2,
         BoxIcon::Information,
         "打印完成",
         "使用说明已发送到打印机！",
         false},
        {{BoxAnswer::Yes},
         true,
         Kind::Printed,
         false,
         2,
         BoxIcon::Warning,
         "打印错误",
         "打印失败！请检查：\r\n1. 打印机是否连接正常\r\n2. 打印机是否有纸张\r\n3. "
         "打印机驱动程序是否正常",
         false},
        // Saved as a PDF: never "sent to the printer"; where it went, and an offer to open.
        {{BoxAnswer::Yes, BoxAnswer::No},
         false,
         Kind::SavedAsPdf,
         true,
         2,
         BoxIcon::Question,
         "打印完成",
         savedText,
         false},
        {{BoxAnswer::Yes, BoxAnswer::Yes},
         false,
         Kind::SavedAsPdf,
         true,
         2,
         BoxIcon::Question,
         "打印完成",
         savedText,
         true},
        // Stopped by the user (preview closed, no PDF chosen): no box claims anything.
        {{BoxAnswer::Yes},
         false,
         Kind::Skipped,
         false,
         1,
         BoxIcon::Question,
         "打印说明",
         "是否将使用说明发送到打印机？\r\n建议使用A4纸张进行打印。",
         false},
    };
    for (const Case& c : cases) {
        // A fresh harness for each case keeps the boxes, printed texts and shell requests of one
        // case out of the next.
        test::Harness h;
        if (c.printerFails) h.printer.failWith = "no printer";
        // Only SavedAsPdf carries a file path; the other outcomes carry an empty one.
        h.printer.outcome = {c.outcome, c.outcome == Kind::SavedAsPdf ? pdf : std::string()};
        for (BoxAnswer a : c.answers) h.dialogs.answer(a);
        EXPECT_EQ(printManual(h.dialogs, h.printer, h.shell, "手册\r\nline"), c.printed);
        ASSERT_EQ(h.dialogs.boxes().size(), c.boxes);
        EXPECT_EQ(h.dialogs.boxes()[0].buttons, BoxButtons::YesNo);
        EXPECT_EQ(h.dialogs.last().icon, c.lastIcon);
        EXPECT_EQ(h.dialogs.last().title, c.lastTitle);
        EXPECT_EQ(h.dialogs.last().text, c.lastText);
        // Whenever the first answer is Yes and the printer does not fail, the text is recorded
        // with one CR LF appended, in the PDF and Skipped cases too; otherwise nothing is
        // recorded.
        if (c.answers.front() == BoxAnswer::Yes && !c.printerFails) {
            EXPECT_EQ(h.printer.texts, std::vector<std::string>{"手册\r\nline\r\n"});
        } else {
            EXPECT_TRUE(h.printer.texts.empty());
        }
        ASSERT_EQ(h.shell.requests.size(), c.opensPdf ? 1u : 0u);
        if (c.opensPdf) {
            EXPECT_EQ(h.shell.requests[0].what, "openFile");
            EXPECT_EQ(h.shell.requests[0].arg, pdf);
        }
    }
}

}  // namespace
}  // namespace tandorel::frame
