/*
 * Runs step 4. It checks the store folder and the difference report, then edits the report in
 * memory. It fills shelf numbers from the shelf table and pre-count quantities from the summary
 * workbook, then tidies, titles and formats the report and saves it as the review sheet. Last, it
 * exports the item codes for the recount and offers printing. FirstCountRun holds the three paths
 * and the code count shared by buildOutputs and offerPrinting, so run must set the paths before it
 * calls either. Any exception from the build becomes a logged error, an error box and a red
 * status.
 */
#include "stocktake_edt/first_count_step.h"

#include <memory>
#include <string>
#include <system_error>

#include "frame/fs_util.h"
#include "frame/text_file.h"
#include "sheet/io.h"
#include "stocktake_edt/first_count_review.h"
#include "stocktake_edt/review_lookups.h"
#include "stocktake_edt/review_sheet.h"
#include "stocktake_edt/step_common.h"

namespace tandorel::edt {

namespace fs = std::filesystem;
using frame::LogLevel;

namespace {

class FirstCountRun {
public:
    explicit FirstCountRun(frame::EdtStepContext& ctx) : m_ctx(ctx) {}
    void run();

private:
    void log(const std::string& text, LogLevel level = LogLevel::Info) {
        m_ctx.log.write(level, text);
    }
    void status(const std::string& text, std::uint32_t color = frame::kBlue) {
        m_ctx.setStatus(text, color);
    }
    // Builds and saves both outputs; false when the step ended with a refusal.
    bool buildOutputs();
    void offerPrinting();

    frame::EdtStepContext& m_ctx;
    fs::path m_report, m_sheet, m_codeList;
    size_t m_codeCount = 0;
};

void FirstCountRun::run() {
    log("开始执行第四步：盘点报表盘点差异处理");
    status("正在处理盘点差异表...");
    // Every path below is built from ctx.store.folderPath, so the step stops here when
    // requireStoreFolder returns false.
    if (!requireStoreFolder(m_ctx)) return;

    const fs::path& store = m_ctx.store.folderPath;
    m_report = under(store, kFirstCountReport);
    m_sheet = under(store, kFirstCountSheet);
    m_codeList = under(store, kRecountCodeList);
    std::error_code ec;
    // With the error_code overload, a path that cannot be inspected counts as missing instead of
    // throwing.
    if (!fs::is_regular_file(m_report, ec)) {
        log("盘点差异报表文件不存在", LogLevel::Error);
        m_ctx.dialogs.warning(
            boxLines({"盘点差异报表文件不存在！请检查路径：", frame::displayPath(m_report)}),
            "文件不存在");
        return;
    }

    try {
        if (!buildOutputs()) return;
        offerPrinting();
        status("盘点差异表处理完成", frame::kGreen);
        log("盘点报表盘点差异处理完成", LogLevel::Success);
    } catch (...) {
        // The catch takes any exception, including those from the workbook library;
        // describeCurrentFailure gives the text and number shown in the box.
        const FailureInfo failure = describeCurrentFailure();
        log("盘点报表盘点差异处理失败: " + failure.description, LogLevel::Error);
        m_ctx.dialogs.error(boxLines({"发生错误：" + failure.description,
                                      "错误代码: " + std::to_string(failure.number)}),
                            "错误");
        status("处理失败", frame::kRed);
    }
}

bool FirstCountRun::buildOutputs() {
    log("Excel应用程序对象创建成功");
    status("正在打开盘点差异报表...");
    const auto book = sheet::openWorkbook(m_report);
    sheet::Worksheet& ws = firstSheet(*book, m_report);
    log("打开主工作簿成功");

    FirstCountReview review(ws);
    // This runs before dropUnusedColumns, while B and the report's own columns are still in place;
    // the count it returns is only logged.
    const int reportRows = review.clearShelfColumn();
    log("清空B列内容完成，数据行数: " + std::to_string(reportRows));
    status("正在删除指定列...");
    review.dropUnusedColumns();
    log("删除指定列完成");

    status("正在获取货架号信息...");
    {
        const fs::path shelfFile =
            under(under(m_ctx.store.folderPath, kResultFolder), kShelfTableFileName);
        // The shelf workbook lives only in this block, so it is released once fillShelves has
        // applied the lookup built from it.
        const auto shelfBook = sheet::openWorkbook(shelfFile);
        const sheet::Worksheet* shelf = shelfBook->sheetByName("合并后");
        if (!shelf) {
            shelf = &firstSheet(*shelfBook, shelfFile);
            log("使用第一个工作表作为电子货架表");
        }
        // The shelf table's row count is taken from its column C.
        const int shelfRows = shelf->lastRowInColumn(3);
        log("电子货架表数据行数: " + std::to_string(shelfRows));
        // This line is logged only for more than two rows; the lookup is built either way.
        if (shelfRows > 2) log("复制货架号到临时列完成");
        const ShelfLookup shelves(*shelf, shelfRows);
        log("创建查找范围完成");
        status("正在填充货架号数据...");
        review.fillShelves(shelves);
        log("VLOOKUP填充货架号数据完成");
    }
    log("关闭电子货架表工作簿");

    status("正在添加新列...");
    // This also records the 预盘仓库 column, which fillWarehouse writes into, so it must run first.
    const int columns = review.appendReviewColumns();
    log("添加三列完成，当前总列数: " + std::to_string(columns));

    status("正在获取预盘仓库数据...");
    const fs::path summaryFile =
        under(under(m_ctx.store.folderPath, kSummaryFolder), kSummaryFileName);
    std::error_code ec;
    // A missing summary ends the step after the shelves are filled but before any save, so no
    // output is written. The false return skips printing and the success status.
    if (!fs::is_regular_file(summaryFile, ec)) {
        log("预盘单仓库总和文件不存在", LogLevel::Error);
        m_ctx.dialogs.warning("预盘单仓库总和文件不存在！", "文件不存在");
        return false;
    }
    {
        const auto summaryBook = sheet::openWorkbook(summaryFile);
        const sheet::Worksheet* summary = summaryBook->sheetByName("Sheet1");
        if (!summary) summary = &firstSheet(*summaryBook, summaryFile);
        log("打开预盘单工作簿成功");
        // This is the last row of column B, raised to 2 when it is lower: an empty column giving 0
        // becomes 2.
        const int summaryRows = std::max(summary->lastRowInColumn(2), 2);
        log("预盘单数据行数: " + std::to_string(summaryRows));
        review.fillWarehouse(WarehouseLookup(*summary, summaryRows));
        log("VLOOKUP填充预盘仓库数据完成");
    }
    log("关闭预盘单工作簿");

    status("正在进行后续处理...");
    const auto [rows, cols] = review.extent();
    log("最终数据行数: " + std::to_string(rows) + ", 列数: " + std::to_string(cols));
    // Borders and the General format go on while the totals rows are still there. removeTotalsRows
    // then takes those rows off the bottom.
    review.frameTable();
    log("添加边框完成");
    const int left = review.removeTotalsRows();
    log("删除底部2行完成，新行数: " + std::to_string(left));
    // The sort covers rows 2..m under the header. The title goes in only after it, so the title
    // stays out of the sort and renumber numbers rows 3..m as 1..m-2.
    review.sortByShelf();
    log("按B列排序完成");

    // One clock reading gives both the title's minute stamp and the footer date, so the two always
    // show the same day.
    const frame::LocalTime now = m_ctx.clock.now();
    review.insertTitle(firstCountTitle(m_ctx.store.storeName, minuteStamp(now)));
    log("插入标题行完成");
    review.renumber();
    log("A列重新编号完成");
    review.format(frame::formatDate(now));
    // These five lines all report the single format call above.
    log("设置行着色完成");
    log("负值标黄完成");
    log("调整列宽完成");
    log("设置字体格式完成");
    log("设置打印格式完成");

    status("正在保存文件...");
    // Saved under a temporary name and moved over the earlier sheet, which stays until
    // the new one is complete.
    sheet::saveWorkbook(*book, m_sheet, sheet::FileFormat::Xls);
    log("文件保存成功: " + frame::displayPath(m_sheet));

    status("正在导出货号...");
    // The codes are read after sorting and title insertion, so the list is in shelf order and
    // starts at row 3.
    const std::vector<std::string> codes = review.itemCodes();
    m_codeCount = codes.size();
    if (!codes.empty()) {
        frame::writeTextFile(m_codeList, itemCodeListText(codes));
        log("货号导出成功: " + frame::displayPath(m_codeList) +
            ", 货号数量: " + std::to_string(m_codeCount));
    } else {
        // An older list would make the recount sheet from another count's codes.
        std::error_code ignore;
        // A list that cannot be removed is ignored, and the warning is logged either way.
        fs::remove(m_codeList, ignore);
        log("没有找到货号数据", LogLevel::Warning);
    }
    // This returns true even with no codes, because the sheet is already saved and can still be
    // printed.
    return true;
}

void FirstCountRun::offerPrinting() {
    status("处理完成，等待用户选择...");
    // The qualified name is needed: inside the class, the member offerPrinting hides the namespace
    // function of the same name. Print messages go to this run's log through the callback.
    edt::offerPrinting(
        m_ctx, m_sheet,
        boxLines({"处理完成！文件已保存至：", frame::displayPath(m_sheet), "", "货号已导出至：",
                  frame::displayPath(m_codeList),
                  "共导出 " + std::to_string(m_codeCount) + " 个货号", "", "是否立即打印？"}),
        "用户取消打印，保持文件打开", [this](std::string_view text) { log(std::string(text)); });
}

}  // namespace

void reviewFirstCount(frame::EdtStepContext& ctx) {
    // Each click gets a new run object, so no paths or counts carry over from an earlier run.
    FirstCountRun(ctx).run();
}

}  // namespace tandorel::edt
