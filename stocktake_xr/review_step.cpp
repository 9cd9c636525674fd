/*
 * Turns the first 盘点差异 report found in the store's export folder into the review sheet and the
 * recount code list, then offers to print the sheet. reviewDifferences builds one ReviewRun per
 * button press; run checks the store folder, finds the report and passes it to buildOutputs.
 * buildOutputs edits the report's first sheet through DifferenceReview, fills shelf positions from
 * the step 3 shelf table and warehouse counts from the step 2 summary, and saves both outputs. Any
 * exception after the report is found ends in one error box, and the log file is saved only when
 * every part succeeds.
 */
#include "stocktake_xr/review_step.h"

#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "frame/fs_util.h"
#include "frame/text_file.h"
#include "sheet/io.h"
#include "stocktake_edt/first_count_step.h"
#include "stocktake_edt/review_lookups.h"
#include "stocktake_edt/review_sheet.h"
#include "stocktake_xr/difference_review.h"
#include "stocktake_xr/xr_common.h"

namespace tandorel::xr {

namespace fs = std::filesystem;
using edt::boxLines;

namespace {

// 星锐 names its report 盘点差异 followed by the export's time, e.g. 盘点差异0928132454.xls.
constexpr const char* kReportPattern = "盘点差异*.xls";

// The workbook's first sheet, or nothing when it cannot be opened (a missing or
// unreadable file is one case for this step).
std::unique_ptr<sheet::Workbook> openOrNothing(const fs::path& file) {
    // Only sheet::FileError is caught here; any other exception leaves this function and reaches
    // the catch-all in run.
    try {
        auto book = sheet::openWorkbook(file);
        if (book->sheetCount() > 0) return book;
    } catch (const sheet::FileError&) {
    }
    return nullptr;
}

// Holds the context for one press and the two output paths. run sets the paths before buildOutputs
// writes the files, and offerPrinting then shows them.
class ReviewRun {
public:
    explicit ReviewRun(frame::BufferedStepContext& ctx) : m_ctx(ctx) {}
    void run();

private:
    void log(const std::string& text) { m_ctx.log.write(text); }
    // Builds and saves both outputs; false when the shelf table was missing.
    bool buildOutputs(const fs::path& reportFile);
    void offerPrinting();

    frame::BufferedStepContext& m_ctx;
    fs::path m_sheet, m_codeList;
};

void ReviewRun::run() {
    log("开始执行第四步：导出盘点差异表并处理");
    // requireStoreFolder has already logged and shown the refusal, so the step simply stops.
    if (!requireStoreFolder(m_ctx)) return;
    const fs::path& store = m_ctx.store.folderPath;
    m_sheet = edt::under(store, edt::kFirstCountSheet);
    m_codeList = edt::under(store, edt::kRecountCodeList);

    log("在系统导出文件夹中查找盘点差异文件...");
    std::vector<fs::path> reports;
    try {
        reports = frame::listFolder(edt::under(store, edt::kExportFolder), frame::EntryKind::Files,
                                    kReportPattern);
    } catch (const sheet::FileError&) {
        // A missing export folder holds no report either.
    }
    if (reports.empty()) {
        log("错误：未找到盘点差异文件");
        m_ctx.dialogs.warning(boxLines({"在系统导出文件夹中未找到盘点差异文件！",
                                        "请确保文件名格式为：盘点差异0928132454.xls"}),
                              "文件未找到");
        return;
    }
    // Only the first path listFolder returns is used; any further matching reports are ignored.
    const fs::path& report = reports.front();
    log("找到盘点差异文件：" + frame::pathToUtf8(report.filename()));

    try {
        // A false result means the shelf-table warning was already shown, so printing and saving
        // the log are both skipped.
        if (!buildOutputs(report)) return;
        offerPrinting();
        log("第四步完成，保存日志文件");
        m_ctx.log.saveFile();
    } catch (...) {
        // describeCurrentFailure inspects the exception being handled, so it has to be called
        // inside this catch block.
        const edt::FailureInfo failure = edt::describeCurrentFailure();
        const std::string number = std::to_string(failure.number);
        log("错误：" + failure.withSource() + "，错误代码：" + number);
        m_ctx.dialogs.error(boxLines({"发生错误：" + failure.withSource(), "错误代码: " + number}),
                            "错误");
    }
}

bool ReviewRun::buildOutputs(const fs::path& reportFile) {
    log("Excel应用程序对象创建成功");
    log("打开盘点差异文件：" + frame::pathToUtf8(reportFile.filename()));
    const auto book = sheet::openWorkbook(reportFile);
    if (book->sheetCount() == 0) throw sheet::FileError(reportFile, "工作簿中没有工作表");
    // DifferenceReview edits the report's first sheet in place, and book, which owns that sheet,
    // is what gets saved to m_sheet below.
    DifferenceReview review(book->sheet(0));

    review.dropTitleRow();
    log("删除第一行标题行");
    review.insertShelfColumn();
    log("在B列插入货架位置列");
    log("设置新的列标题");
    log("原始数据行数：" + std::to_string(review.lastRow()));
    const int kept = review.removeRowsWithoutDifference();
    log("删除差异为0的行后，剩余行数：" + std::to_string(kept));

    log("开始从电子货架表获取货架位置信息");
    {
        const fs::path shelfFile = edt::under(
            edt::under(m_ctx.store.folderPath, edt::kResultFolder), edt::kShelfTableFileName);
        // A missing or unreadable shelf table stops the step with a warning and nothing saved,
        // unlike the summary below.
        const auto shelfBook = openOrNothing(shelfFile);
        if (!shelfBook) {
            log("错误：电子货架表文件不存在");
            m_ctx.dialogs.warning("电子货架表文件不存在，请先生成电子货架表！", "文件缺失");
            return false;
        }
        const sheet::Worksheet& shelf = shelfBook->sheet(0);
        log("电子货架表数据行数：" + std::to_string(shelf.lastRowInColumn(3)));
        const CodeDictionary shelves = shelfDictionary(shelf);
        log("电子货架表数据处理完成，共 " + std::to_string(shelves.size()) + " 个货号");
        review.fillShelves(shelves);
        log("货架位置数据填充完成");
    }

    log("开始从预盘单获取预盘仓库数据");
    {
        const fs::path summaryFile = edt::under(
            edt::under(m_ctx.store.folderPath, edt::kSummaryFolder), edt::kSummaryFileName);
        // The summary is optional: without it fillWarehouse is not called and the step goes on.
        const auto summaryBook = openOrNothing(summaryFile);
        if (!summaryBook) {
            log("警告：预盘单文件不存在，跳过预盘数据填充");
            m_ctx.dialogs.info("预盘单文件不存在，跳过预盘数据填充。", "提示");
        } else {
            const sheet::Worksheet& summary = summaryBook->sheet(0);
            log("预盘单数据行数：" + std::to_string(summary.lastRowInColumn(2)));
            const CodeDictionary warehouse = warehouseDictionary(summary);
            review.fillWarehouse(warehouse);
            log("预盘仓库数据填充完成，共 " + std::to_string(warehouse.size()) + " 个货号");
        }
    }

    if (review.sortByShelf()) log("按货架位置排序完成");
    review.renumber();
    log("A列重新编号完成");

    const frame::LocalTime now = m_ctx.clock.now();
    // format returns the last row it used. The code count logged below is last - 2, so a last row
    // of 12 is logged as 10 codes.
    const int last = review.format(reviewTitle(m_ctx.store.storeName, edt::minuteStamp(now)),
                                   frame::formatDate(now));
    for (const char* line :
         {"隔行颜色设置完成", "差异数量负数标黄完成", "插入首行标题完成", "设置第二行橘色完成",
          "表格格式设置完成", "列宽设置完成", "边框和行高设置完成", "打印格式设置完成"})
        log(line);

    // Given an error_code, fs::exists reports a failed check as false instead of throwing, so such
    // a failure only skips the log line.
    std::error_code ec;
    // The new sheet is saved under a temporary name and moved over the old one, so the
    // earlier sheet stays until the new one is complete. It is an Excel 97-2003 workbook,
    // as its name says, also when 星锐 gave the report as a newer workbook named .xls.
    if (fs::exists(m_sheet, ec)) log("删除已存在的文件：" + frame::displayPath(m_sheet));
    sheet::saveWorkbook(*book, m_sheet, sheet::FileFormat::Xls);
    log("保存文件：" + frame::displayPath(m_sheet));

    const std::vector<std::string> codes = review.itemCodes();
    // When this count has codes, writeTextFile below replaces the old list. When it has none, the
    // old list is removed and no new one is written.
    if (fs::exists(m_codeList, ec)) {
        log("删除已存在的文件：" + frame::displayPath(m_codeList));
        // An older list would make the recount sheet from another count's codes.
        if (codes.empty()) fs::remove(m_codeList);
    }
    if (!codes.empty()) {
        frame::writeTextFile(m_codeList, edt::itemCodeListText(codes));
        log("导出货号到文本文件：" + frame::displayPath(m_codeList) + "，共 " +
            std::to_string(last - 2) + " 个货号");
    }
    return true;
}

// The cancel text and this logger go to the shared E店通 printing offer, so its lines land in this
// window's log.
void ReviewRun::offerPrinting() {
    edt::offerPrinting(
        m_ctx, m_sheet,
        boxLines({"处理完成！文件已保存至：", frame::displayPath(m_sheet), "", "货号已导出至：",
                  frame::displayPath(m_codeList), "", "是否立即打印？"}),
        "用户取消打印", [this](std::string_view text) { log(std::string(text)); });
}

}  // namespace

// A fresh ReviewRun per call means no paths are left over from an earlier press.
void reviewDifferences(frame::BufferedStepContext& ctx) {
    ReviewRun(ctx).run();
}

}  // namespace tandorel::xr
