/*
 * Holds the fixed user texts and the manual's print flow. Every line ends with CR LF. box() pads
 * its content rows by display columns so the closing bars line up in a fixed-width font; columns
 * are counted by decoding UTF-8 by hand and counting East Asian wide characters twice. printManual
 * drives Dialogs, Printer and Shell in order: confirm, print, then report according to the
 * outcome.
 */
#include "frame/help_text.h"

#include <exception>
#include <initializer_list>
#include <iterator>

#include "frame/print_outcome.h"

namespace tandorel::frame {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Decodes one UTF-8 sequence at `i` (advancing it); a malformed byte counts as one
// narrow character so a stray byte never hides the rest of the line.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // The lead byte gives the count of continuation bytes. Continuation bytes (0x80-0xBF) and
    // bytes from 0xF8 up fall to 4 and are treated as malformed.
    const size_t extra = lead < 0x80             ? 0
                         : (lead & 0xE0) == 0xC0 ? 1
                         : (lead & 0xF0) == 0xE0 ? 2
                         : (lead & 0xF8) == 0xF0 ? 3
                                                 : 4;
    // A sequence that would run past the end of the string is also taken as one stray byte.
    if (extra == 0 || extra == 4 || i + extra >= s.size()) {
        ++i;
        return lead;
    }
    // The lead keeps only its payload bits: 0x1F, 0x0F or 0x07 for one, two or three continuation
    // bytes.
    char32_t cp = lead & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        // A missing continuation byte makes only the lead count, and the next call starts at the
        // byte after it.
        if ((c & 0xC0) != 0x80) {
            ++i;
            return lead;
        }
        // For example, 中 is E4 B8 AD: the lead gives 0x4, then 0x4<<6|0x38 = 0x138, then
        // 0x138<<6|0x2D = 0x4E2D.
        cp = (cp << 6) | (c & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// The East Asian wide and full-width ranges a Chinese Windows font draws double width.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

class ManualBuilder {
public:
    void line(std::string_view text) {
        m_text += text;
        m_text += kCrLf;
    }
    void lines(std::initializer_list<std::string_view> texts) {
        for (auto t : texts) line(t);
    }
    // A boxed section: a frame of kManualBoxColumns columns, indented two blanks, each
    // content line padded with blanks so its closing bar stays in the last column.
    void box(std::initializer_list<std::string_view> contents) {
        // The border is two blanks, '+', kManualBoxColumns-4 dashes and '+', which is exactly
        // kManualBoxColumns columns.
        const std::string border = "  +" + std::string(kManualBoxColumns - 4, '-') + "+";
        line(border);
        for (auto c : contents) {
            std::string row = "  | ";
            row += c;
            // The bar goes into the last column: "  | 1.选择门店名称" is 4 + 2 + 12 = 18 columns, so 29
            // blanks plus the bar reach 48. A content line wider than the box gets no padding and
            // pushes the bar outward.
            const int pad = kManualBoxColumns - 1 - displayColumns(row);
            if (pad > 0) row.append(static_cast<size_t>(pad), ' ');
            row += '|';
            line(row);
        }
        line(border);
    }
    // The text is moved out, so each builder yields its text once.
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

}  // namespace

int displayColumns(std::string_view utf8) {
    int columns = 0;
    // A malformed byte counts as one column, since nextCodePoint returns it alone.
    for (size_t i = 0; i < utf8.size();) columns += isWide(nextCodePoint(utf8, i)) ? 2 : 1;
    return columns;
}

bool printManual(Dialogs& dialogs, Printer& printer, Shell& shell, const std::string& text) {
    // Any answer other than Yes returns false before the printer is touched.
    if (dialogs.ask("是否将使用说明发送到打印机？\r\n建议使用A4纸张进行打印。", "打印说明") !=
        BoxAnswer::Yes)
        return false;
    try {
        // One more CR LF is appended, so the printed text ends with a line end after the manual's
        // own trailing ones.
        const PrintOutcome outcome = printer.printText(text + std::string(kCrLf));
        switch (outcome.kind) {
            case PrintOutcome::Kind::Printed:
                dialogs.info("使用说明已发送到打印机！", "打印完成");
                return true;
            case PrintOutcome::Kind::SavedAsPdf:
                // Saving as a PDF counts as success, whatever the user then chooses about opening
                // it.
                offerSavedPdf(dialogs, shell, outcome.pdf, "打印完成");
                return true;
            case PrintOutcome::Kind::Skipped:
                break;
        }
        // Skipped, where the user stopped, returns false without showing a box.
        return false;
    } catch (const std::exception&) {
        // Every std::exception from the try block ends here, including one thrown by the
        // confirmation boxes. It becomes the same fixed warning and a false result, and the
        // exception's text is not shown.
        dialogs.warning(
            "打印失败！请检查：\r\n1. 打印机是否连接正常\r\n2. 打印机是否有纸张\r\n3. "
            "打印机驱动程序是否正常",
            "打印错误");
        return false;
    }
}

std::string softwareDescription() {
    static constexpr std::string_view kLines[] = {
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
    std::string text;
    // A CR LF goes before every line but the first, so the text has no trailing line end.
    for (size_t i = 0; i < std::size(kLines); ++i) {
        if (i > 0) text += kCrLf;
        text += kLines[i];
    }
    return text;
}

std::string manualText() {
    ManualBuilder m;
    // Two empty lines open the manual, and two more close it.
    m.lines({"", ""});
    m.lines({"          Corvelle-E店通 盘点表格处理管理系统", "                        使用说明书",
             "==============================================", "", "【软件概述】",
             "  本系统专为Corvelle门店盘点流程设计，实现盘点数据的自动化处理，",
             "  大幅提升盘点效率和准确性，减少人工操作错误。", "", "■ 第一步：生成盘点文件夹"});
    m.box({"操作步骤：", "1.选择门店名称", "  -预设门店：松林店等", "  -自定义门店：输入门店名称",
           "2.点击生成盘点文件夹按钮", "3.选择是否创建桌面快捷方式", "", "生成文件夹结构：",
           "D:\\门店名称 日期 盘点\\", "+--系统导出\\", "|   +--预盘单\\", "|   +--存货盘点单\\",
           "+--处理结果\\", "    +--预盘单仓库总和\\", "    +--存货盘点单总和\\",
           "    +--软件运行日志.txt"});
    m.lines({"", "■ 第二步：预盘单合并处理"});
    m.box({"准备工作：", "1.打开思迅-E店通系统", "2.进入：仓库->盘点业务->预盘单",
           "3.导出所有预盘单为Excel文件", "4.保存到系统导出\\预盘单文件夹", "", "操作步骤：",
           "1.确认文件已导出完成", "2.点击预盘单合并处理按钮", "3.等待系统自动合并处理完成",
           "4.查看预盘单仓库总和.xls文件"});
    m.lines({"", "■ 第三步：生成电子货架表"});
    m.box({"准备工作：", "1.在E店通中进入存货盘点单", "2.打开所有存货盘点单",
           "3.逐个导出为Excel文件", "4.保存到存货盘点单文件夹", "", "操作步骤：",
           "1.确认文件已导出", "2.点击生成电子货架表按钮", "3.等待系统处理完成",
           "4.查看电子货架表.xlsx文件"});
    m.lines({"", "■ 第四步：盘点差异表处理"});
    m.box({"操作步骤：", "先从E店通导出盘点报表-盘点差异.xls", "1.点击盘点差异处理按钮",
           "2.系统自动处理差异数据并生成：", "  -初盘-复查打印表.xls", "  -复盘单导入做单货号.txt",
           "3.选择是否立即打印复查表", "4.货号文件用于复盘单导入"});
    m.lines({"", "■ 第五步：复盘差异处理"});
    m.box({"操作步骤：", "先从E店通导出盘点报表-复盘差异.xls", "1.点击复盘差异处理按钮",
           "2.系统处理复盘差异数据", "3.生成复盘差异异常打印表.xls", "4.选择是否立即打印差异表",
           "5.核对初盘与复盘的数量差异"});
    m.lines({"", "■ 第六步：盘点结束自查处理"});
    m.box({"操作步骤：", "先从E店通系统导出差异处理单和上次差异处理单", "1.点击自查处理按钮",
           "2.系统生成最终自查报表", "3.生成自查提供打印表.xls", "4.选择是否立即打印最终报表",
           "5.包含完整盈亏分析和原因说明"});
    m.lines({"", "■ 第七步：打包盘点文件"});
    m.box({"操作步骤：", "1.点击打包盘点文件按钮", "2.选择保存位置（默认D盘）",
           "3.系统自动打包所有结果文件", "4.生成门店盘点.zip压缩包", "5.选择是否发送到盘点群",
           "6.包含所有报表和日志文件"});
    m.lines({
        "",
        "==============================================",
        "             标准操作流程",
        "==============================================",
        "",
        "【初盘阶段】",
        "1. 生成盘点文件夹 -> 第一步",
        "2. 导出预盘单 -> E店通操作",
        "3. 合并预盘单 -> 第二步",
        "4. 导出存货盘点单 -> E店通操作",
        "5. 生成电子货架表 -> 第三步",
        "6. 导出盘点报表-盘点差异.xls文件",
        "7. 处理初盘差异 -> 第四步",
        "",
        "【复盘阶段】",
        "8. 导出盘点报表-复盘差异.xls文件",
        "9. 处理复盘差异 -> 第五步",
        "10. 现场复盘确认 -> 根据表格核对",
        "",
        "【总结阶段】",
        "11. 导出差异处理单和上次差异处理单两个文件",
        "12. 生成自查报表 -> 第六步",
        "13. 打包所有文件 -> 第七步",
        "14. 发送盘点结果 -> 提交给总部",
        "",
        "==============================================",
        "             重要提示",
        "==============================================",
        "",
        "★ 操作规范：",
        "● 严格按照顺序执行各步骤",
        "● 操作前确保所有Excel文件已关闭",
        "● 不要修改软件生成的文件夹结构",
        "",
        "★ 文件管理：",
        "● 定期备份重要的盘点数据",
        "● 确保D盘有足够的存储空间",
        "",
        "★ 时间安排：",
        "● 初盘阶段：2-3小时",
        "● 复盘阶段：1-2小时",
        "● 总结阶段：30分钟",
        "",
        "★ 常见问题：",
        "● 权限错误：以管理员身份运行",
        "● 文件占用：关闭所有Excel文件",
        "● 处理失败：查看日志文件",
        "",
        "==============================================",
        "             技术支持",
        "==============================================",
        "",
    });
    // The support contacts come from the header constants, each inside square brackets.
    m.line(std::string("联系电话：[") + kSupportPhone + "]");
    m.line(std::string("官方网站：[") + kSupportWebsite + "]");
    m.lines({"服务时间：工作日 9:00-18:00", "", "版本信息：", "软件版本：1.0",
             "更新日期：2025-09-25", "适用系统：Windows 10/11", "",
             "==============================================", "       祝您盘点工作顺利！",
             "=============================================="});
    m.lines({"", ""});
    return m.take();
}

}  // namespace tandorel::frame
