/*
 * Runs step 5 once per call. It checks the store folder and the report, then opens the report.
 * RecountSheet adds shelves from the shelf table and warehouse quantities from the summary, then
 * sorts, titles, formats and saves the sheet, and the user is asked whether to print. The shelf
 * table and the summary are each opened in a scope of their own and closed before the next file is
 * touched. RecountRun owns the opened report until cleanUp or the end of the print offer releases
 * it. Any exception from opening to printing ends in one error box.
 */
#include "stocktake_edt/recount_step.h"

#include <memory>
#include <string>
#include <system_error>

#include "frame/fs_util.h"
#include "sheet/io.h"
#include "stocktake_edt/recount_sheet.h"
#include "stocktake_edt/review_lookups.h"
#include "stocktake_edt/review_sheet.h"
#include "stocktake_edt/step_common.h"

namespace tandorel::edt {

namespace fs = std::filesystem;
using frame::LogLevel;

namespace {

class RecountRun {
public:
    explicit RecountRun(frame::EdtStepContext& ctx) : m_ctx(ctx) {}
    void run();

private:
    void log(const std::string& text, LogLevel level = LogLevel::Info) {
        m_ctx.log.write(level, text);
    }
    // Ends a run that opened the report. Only what this step opened is closed: the
    // user's own spreadsheet windows (the shelf table or the review sheet left open by
    // earlier steps, with unsaved edits) are none of its business.
    void cleanUp() {
        m_report.reset();
        log("清理Excel进程完成");
        log("对象清理完成");
    }
    // Logs, warns and releases the report without saving it, so no file is written. The caller
    // then returns false.
    void refuse(const std::string& logText, const std::string& box, const std::string& title) {
        log(logText, LogLevel::Error);
        m_ctx.dialogs.warning(box, title);
        cleanUp();
    }
    // Builds and saves the sheet; false when the step was refused on the way.
    bool buildSheet(sheet::Worksheet& ws);
    void offerPrinting();

    frame::EdtStepContext& m_ctx;
    std::unique_ptr<sheet::Workbook> m_report;
    fs::path m_sheet;
};

void RecountRun::run() {
    log("开始执行第五步：复盘差异处理");
    if (!requireStoreFolder(m_ctx)) return;

    const fs::path report = under(m_ctx.store.folderPath, kRecountReport);
    m_sheet = under(m_ctx.store.folderPath, kRecountSheet);
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a path that cannot be read
    // counts as missing.
    if (!fs::is_regular_file(report, ec)) {
        log("复盘差异报表文件不存在", LogLevel::Error);
        m_ctx.dialogs.warning(
            boxLines({"复盘差异报表文件不存在！请检查路径：", frame::displayPath(report)}),
            "文件不存在");
        // Nothing has been opened yet, so there is nothing to clean up.
        return;
    }

    try {
        log("Excel应用程序对象创建成功");
        m_report = sheet::openWorkbook(report);
        if (buildSheet(firstSheet(*m_report, report))) offerPrinting();
    } catch (...) {
        const FailureInfo failure = describeCurrentFailure();
        const std::string message = boxLines(
            {"发生错误：" + failure.description, "错误代码: " + std::to_string(failure.number)});
        log("复盘差异处理失败: " + message, LogLevel::Error);
        m_ctx.dialogs.error(message, "错误");
        cleanUp();
    }
}

bool RecountRun::buildSheet(sheet::Worksheet& ws) {
    log("打开主工作簿成功");
    RecountSheet recount(ws);
    const int rows = recount.lastRow();
    log("主工作表数据行数: " + std::to_string(rows));
    if (rows <= 1) {
        refuse("复盘差异报表中没有数据", "复盘差异报表中没有数据！", "数据为空");
        return false;
    }

    // Done before the other two files are checked. A refusal below drops these edits, since the
    // workbook is saved only at the end.
    recount.insertReviewColumns();
    log("插入4列完成");

    const fs::path results = under(m_ctx.store.folderPath, kResultFolder);
    const fs::path shelfFile = under(results, kShelfTableFileName);
    std::error_code ec;
    if (!fs::is_regular_file(shelfFile, ec)) {
        refuse("电子货架表文件不存在", "电子货架表文件不存在！", "文件不存在");
        return false;
    }
    {
        // The ShelfLookup keeps a pointer into this sheet, so both live only inside this block,
        // and the shelf table closes at its end.
        const auto shelfBook = sheet::openWorkbook(shelfFile);
        const sheet::Worksheet& shelf = firstSheet(*shelfBook, shelfFile);
        log("打开电子货架表成功");
        // Item codes stand in column C from row 3, so more than 2 rows means the table holds
        // items.
        const int shelfRows = shelf.lastRowInColumn(3);
        log("电子货架表数据行数: " + std::to_string(shelfRows));
        if (shelfRows > 2) log("复制货架号到临时列完成");
        recount.fillShelves(ShelfLookup(shelf, shelfRows));
        log("VLOOKUP填充货架号数据完成");
    }
    log("关闭电子货架表");

    const fs::path summaryFile =
        under(under(m_ctx.store.folderPath, kSummaryFolder), kSummaryFileName);
    if (!fs::is_regular_file(summaryFile, ec)) {
        refuse("预盘单仓库总和文件不存在", "预盘单仓库总和文件不存在！", "文件不存在");
        return false;
    }
    {
        const auto summaryBook = sheet::openWorkbook(summaryFile);
        const sheet::Worksheet& summary = firstSheet(*summaryBook, summaryFile);
        log("打开预盘单仓库总和成功");
        const int summaryRows = summary.lastRowInColumn(2);
        log("预盘单数据行数: " + std::to_string(summaryRows));
        recount.fillWarehouse(WarehouseLookup(summary, std::max(summaryRows, 2)));
        log("VLOOKUP填充预盘仓库数据完成");
    }
    log("关闭预盘单工作簿");

    if (recount.sortByShelf()) log("按B列排序并重新编号完成");
    // One clock reading feeds both the title's minute stamp and the footer date, so the two agree.
    const frame::LocalTime now = m_ctx.clock.now();
    recount.insertTitleAndFormat(recountTitle(m_ctx.store.storeName, minuteStamp(now)),
                                 frame::formatDate(now));
    log("设置列宽完成");
    log("插入标题行完成");
    log("格式设置完成");
    log("打印格式设置完成");

    // Saved under a temporary name and moved over the earlier sheet.
    sheet::saveWorkbook(*m_report, m_sheet, sheet::FileFormat::Xls);
    log("文件保存成功: " + frame::displayPath(m_sheet));
    return true;
}

void RecountRun::offerPrinting() {
    const frame::BoxAnswer answer = edt::offerPrinting(
        m_ctx, m_sheet,
        boxLines({"复盘差异处理完成！文件已保存至：", frame::displayPath(m_sheet), "",
                  "是否立即打印？"}),
        "用户取消打印，保持文件打开", [this](std::string_view text) { log(std::string(text)); });
    // Yes means the sheet was printed or saved as a PDF. A No, or a print the user skipped, has
    // had the sheet opened instead, and only that path logs success.
    if (answer == frame::BoxAnswer::Yes) {
        cleanUp();
        return;
    }
    m_report.reset();
    log("复盘差异处理完成", LogLevel::Success);
}

}  // namespace

void reviewRecount(frame::EdtStepContext& ctx) {
    RecountRun(ctx).run();
}

}  // namespace tandorel::edt
