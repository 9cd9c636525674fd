/*
 * Runs step 6, turning the closed count's difference handling sheet into the printable self-check
 * sheet. `SelfCheckRun` holds the step context and the output path. `buildSheet` first refuses a
 * missing or header-only input, then reshapes the sheet in place in a fixed order: clear formats,
 * insert the columns, add previous differences, sort, drop zero rows, add shelves, then amount,
 * numbering, title and formatting. It saves and then offers printing. A missing previous sheet or
 * shelf table only skips its step. Sort and drop failures show a warning and the run goes on;
 * anything else thrown ends in the error box in `run`.
 */
#include "stocktake_edt/self_check_step.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>

#include "frame/fs_util.h"
#include "sheet/io.h"
#include "stocktake_edt/review_sheet.h"
#include "stocktake_edt/self_check_sheet.h"
#include "stocktake_edt/step_common.h"

namespace tandorel::edt {

namespace fs = std::filesystem;
using frame::LogLevel;

namespace {

// Column numbers of the working block as it stands after both column inserts; before them the item
// code is not in D.
constexpr int kShelfColumn = 2;      // B 货架号
constexpr int kCodeColumn = 4;       // D 货号
constexpr int kPreviousColumn = 11;  // K 上次盈亏数量

// Two decimals kept as printed, e.g. 1.5 s gives "1.50"; unlike `formatElapsed`, no zeros are
// stripped.
std::string seconds(std::chrono::steady_clock::duration d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", std::chrono::duration<double>(d).count());
    return buf;
}

class SelfCheckRun {
public:
    explicit SelfCheckRun(frame::EdtStepContext& ctx) : m_ctx(ctx) {}
    void run();

private:
    void log(const std::string& text, LogLevel level = LogLevel::Info) {
        m_ctx.log.write(level, text);
    }
    std::string took(std::chrono::steady_clock::time_point since) {
        return seconds(m_ctx.clock.monotonic() - since);
    }
    // Builds and saves the sheet; false when the step was refused on the way.
    bool buildSheet();
    void addPreviousDifferences(SelfCheckSheet& sheet);
    void sortRows(SelfCheckSheet& sheet);
    void dropRowsWithoutDifference(SelfCheckSheet& sheet);
    void addShelves(SelfCheckSheet& sheet);
    void offerPrinting();

    frame::EdtStepContext& m_ctx;
    fs::path m_output;
};

// A built or refused sheet ends on the green label and a thrown failure on the red one; a refused
// store folder returns before either, leaving the blue working status.
void SelfCheckRun::run() {
    log("开始执行第六步：盘点结束店铺自查处理");
    m_ctx.setStatus("正在处理盘点结束店铺自查...", frame::kBlue);
    // Without step 1 there is no store folder to look in; the drive's root is not one.
    if (!requireStoreFolder(m_ctx)) return;
    m_output = under(m_ctx.store.folderPath, kSelfCheckSheet);

    try {
        if (!buildSheet()) {
            // A missing or empty report is told by its box and its 错误 line; the step
            // then ends as every run of it ends, on the finished label.
            m_ctx.setStatus("盘点结束店铺自查处理完成", frame::kGreen);
            return;
        }
        offerPrinting();
        log("盘点结束店铺自查处理完成", LogLevel::Success);
        m_ctx.setStatus("盘点结束店铺自查处理完成", frame::kGreen);
    } catch (...) {
        const FailureInfo failure = describeCurrentFailure();
        std::string text = boxLines(
            {"发生错误：" + failure.description, "错误代码: " + std::to_string(failure.number)});
        // A failure numbered 0 gets a second box of likely causes, joined with CRLF.
        if (failure.number == 0)
            text += "\r\n" + boxLines({"可能的原因：", "1. 文件路径不正确",
                                       "2. Excel对象未正确初始化", "3. 文件被其他程序占用"});
        log("盘点结束店铺自查处理失败: " + text, LogLevel::Error);
        m_ctx.dialogs.error(text, "错误");
        m_ctx.setStatus("处理失败", frame::kRed);
    }
}

// Returns false after a warning box when the input file is missing or column A reaches no further
// than row 1, the header. The input is only read; the one write is the save at the end.
bool SelfCheckRun::buildSheet() {
    log("Excel应用程序对象创建成功");
    const fs::path input = under(m_ctx.store.folderPath, kDifferenceSheet);
    std::error_code ec;
    if (!fs::is_regular_file(input, ec)) {
        log("差异处理单.xls文件不存在", LogLevel::Error);
        m_ctx.dialogs.warning("差异处理单.xls文件不存在！请检查路径：" + frame::displayPath(input),
                              "文件不存在");
        return false;
    }
    const auto book = sheet::openWorkbook(input);
    sheet::Worksheet& ws = firstSheet(*book, input);
    log("打开差异处理单成功");
    const int lastA = ws.lastRowInColumn(1);
    log("差异处理单原始数据行数: " + std::to_string(lastA));
    if (lastA <= 1) {
        log("差异处理单中没有数据", LogLevel::Error);
        m_ctx.dialogs.warning("差异处理单中没有数据！", "数据为空");
        return false;
    }

    // The inserts must precede every step below, because `kCodeColumn`, `kPreviousColumn` and
    // `kShelfColumn` refer to the layout after both of them.
    SelfCheckSheet sheet(ws);
    log("开始清除原表格格式");
    sheet.clearFormats();
    log("原表格格式清除完成");
    sheet.insertReviewColumns();
    log("插入3列完成");
    sheet.insertShelfColumn();
    log("插入货架号列完成");

    // K is filled before the drop, since `dropZeroRows` keeps a row whose K is non-zero even when
    // H is zero. Shelves come after it, so only kept rows are looked up.
    addPreviousDifferences(sheet);
    sortRows(sheet);
    dropRowsWithoutDifference(sheet);
    addShelves(sheet);

    // This removes columns, so it has to follow every step that addresses the block by working
    // column numbers.
    sheet.replaceStockByAmount();
    log("I列数据替换F列完成");
    log("删除I列和J列完成");
    if (sheet.renumber()) log("A列重新编号完成");

    // One clock reading feeds both the title's minute stamp and the footer date, so the two agree.
    const frame::LocalTime now = m_ctx.clock.now();
    sheet.insertTitle(selfCheckTitle(m_ctx.store.storeName, minuteStamp(now)));
    log("插入标题行完成");
    sheet.format(frame::formatDate(now));
    log("格式设置完成");
    log("列宽设置完成");
    log("单元格格式设置完成");
    log("打印格式设置完成");
    log("负值标黄完成");

    // Saved under a temporary name and moved over the earlier sheet.
    sheet::saveWorkbook(*book, m_output, sheet::FileFormat::Xls);
    log("文件保存成功: " + frame::displayPath(m_output));
    return true;
}

// The previous sheet is read in export layout: codes in C and 盈亏数量 in G, rows 2 to C's last row.
// It is closed before column D is matched against it.
void SelfCheckRun::addPreviousDifferences(SelfCheckSheet& sheet) {
    const auto started = m_ctx.clock.monotonic();
    const fs::path file = under(m_ctx.store.folderPath, kPreviousDifferenceSheet);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        log("上次差异处理单.xls文件不存在，跳过第4步", LogLevel::Warning);
        return;
    }
    log("开始处理上次差异处理单");
    CodeMap previous;
    {
        const auto book = sheet::openWorkbook(file);
        const sheet::Worksheet& ws = firstSheet(*book, file);
        log("清除上次差异处理单格式");
        previous = readCodeMap(ws, 2, ws.lastRowInColumn(3), 3, 7);
    }
    size_t matched = 0;
    sheet.writeColumn(kPreviousColumn,
                      previousDifferences(sheet.readColumn(kCodeColumn), previous, matched));
    log("上次差异处理单处理完成，匹配记录: " + std::to_string(matched) +
        " 条，耗时: " + took(started) + "秒");
}

// A header-only sheet is left alone. Sorted rows go back over the same range, so no clearing is
// needed. The timing line is logged after the catch, so it appears whether or not the sort failed.
void SelfCheckRun::sortRows(SelfCheckSheet& sheet) {
    const int last = sheet.lastDataRow();
    if (last <= 1) return;
    const auto started = m_ctx.clock.monotonic();
    try {
        Block rows = sheet.readBlock();
        sortByDifference(rows);
        sheet.writeBlock(rows, last, false);
        log("H列排序完成");
    } catch (const std::exception& e) {
        const std::string reason = describeFailure(e).description;
        log("排序时发生错误: " + reason, LogLevel::Error);
        m_ctx.dialogs.warning("排序时发生错误：" + reason);
    }
    log("H列排序完成，耗时: " + took(started) + "秒");
}

// The block is written back only when rows were dropped. Then `clearFirst` empties the old range,
// so the shorter block leaves no stale tail. For example, 40 kept rows make row 41 the last.
void SelfCheckRun::dropRowsWithoutDifference(SelfCheckSheet& sheet) {
    const int last = sheet.lastDataRow();
    if (last > 1) {
        const auto started = m_ctx.clock.monotonic();
        try {
            Block rows = sheet.readBlock();
            int newLast = last;
            if (dropZeroRows(rows) > 0) {
                sheet.writeBlock(rows, last, true);
                newLast = static_cast<int>(rows.size()) + 1;
            }
            log("删除零值行完成，删除后行数: " + std::to_string(newLast));
        } catch (const std::exception& e) {
            const std::string reason = describeFailure(e).description;
            log("删除0值行时发生错误: " + reason, LogLevel::Error);
            m_ctx.dialogs.warning("删除0值行时发生错误：" + reason);
        }
        log("删除0值行完成，耗时: " + took(started) + "秒");
    }
    log("删除0值行后数据行数: " + std::to_string(sheet.lastDataRow()));
}

// Reads the table step 3 saves, with codes in C and 位置 in B. The header's pair keys a header text
// that no item code matches.
void SelfCheckRun::addShelves(SelfCheckSheet& sheet) {
    const fs::path file = under(under(m_ctx.store.folderPath, kResultFolder), kShelfTableFileName);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        log("电子货架表.xlsx文件不存在，跳过第7步", LogLevel::Warning);
        return;
    }
    const auto started = m_ctx.clock.monotonic();
    CodeMap shelves;
    {
        const auto book = sheet::openWorkbook(file);
        const sheet::Worksheet& ws = firstSheet(*book, file);
        log("打开电子货架表成功");
        // Row 2 is the table's header; it goes in as one more pair and matches nothing.
        shelves = readCodeMap(ws, 2, ws.lastRowInColumn(3), 3, 2);
    }
    sheet.writeColumn(kShelfColumn, shelvesFor(sheet.readColumn(kCodeColumn), shelves));
    log("货架号匹配完成，耗时: " + took(started) + "秒");
}

// Qualified because this member's own name hides the shared function; the shared function's log
// lines go through this run's log.
void SelfCheckRun::offerPrinting() {
    edt::offerPrinting(m_ctx, m_output,
                       boxLines({"处理完成！", "文件已保存至：", frame::displayPath(m_output), "",
                                 "是否立即打印？"}),
                       "用户取消打印，保持文件打开",
                       [this](std::string_view text) { log(std::string(text)); });
}

}  // namespace

void buildSelfCheckSheet(frame::EdtStepContext& ctx) {
    SelfCheckRun(ctx).run();
}

}  // namespace tandorel::edt
