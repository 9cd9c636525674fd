/*
 * Builds the review sheets of steps 7 and 8 from the complete product table. One constant per
 * sheet sets the columns to drop, the title, the layout and the file name. A single shared path
 * checks that the table exists, copies its active sheet into a new workbook, reshapes and formats
 * the copy, saves it in the result folder and offers to print it. Failures while reading or
 * reshaping are reported apart from failures while saving, and neither one turns the step into a
 * refusal.
 */
#include "archive/review_steps.h"

#include <memory>
#include <vector>

#include "archive/archive_step.h"
#include "archive/review_format.h"
#include "archive/upload_common.h"
#include "frame/fs_util.h"
#include "frame/run_log.h"
#include "sheet/io.h"
#include "sheet/ops.h"

namespace tandorel::archive {

namespace fs = std::filesystem;

namespace {

// What the two sheets differ in.
struct ReviewSheet {
    const char* startLine;
    const char* firstLine;
    const char* titleSuffix;
    const char* deleteLine;
    std::vector<int> deletedColumns;  // in the order they are deleted
    ReviewLayout layout;
    const char* fileName;
    const char* name;  // 门店查找档案商品表格, as the messages call the sheet
};

// Deleting column 12 five times removes L to P, because each deletion shifts the next column into
// L. The 13 widths then make M the last column.
const ReviewSheet kStaffLookup = {
    "开始执行第七步：生成门店查找档案商品表格",
    "开始生成门店查找档案商品表格...",
    " 门店店员查找档案商品表格",
    "正在删除L到P列...",
    // L to P: 进价, 批发价, 主供应商名称, 经营方式, 英文名称.
    {12, 12, 12, 12, 12},
    {{5, 10, 15, 24, 12, 10, 5, 8, 8, 10, 10, 15, 15}, sheet::Orientation::Portrait, 39.68, 0},
    "门店店员查找档案商品.xlsx",
    "门店查找档案商品表格"};

// Columns are deleted from the right, P first and then J down to F, so each index still names its
// original column when its turn comes. The 12 widths make L the last column.
const ReviewSheet kSupplierCheck = {
    "开始执行第八步：生成店长核对商品供应商表格",
    "开始生成店长核对商品供应商表格...",
    " 店长核对商品供应商表格",
    // The line names F to K; the columns that go are F to J and P.
    "正在删除FGHIJK列...",
    // 英文名称, 大条码, 产地, 品牌, 单位, 规格.
    {16, 10, 9, 8, 7, 6},
    {{5, 10, 15, 24, 12, 8, 8, 8, 20, 10, 15, 15}, sheet::Orientation::Portrait, 39.68, 0},
    "店长核对商品供应商.xlsx",
    "店长核对商品供应商表格"};

void buildSheet(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder,
                const ReviewSheet& what, const fs::path& table) {
    const fs::path output = folder.path(kResultFolder) / frame::pathFromUtf8(what.fileName);
    const std::string name = what.name;
    ctx.log.write(what.firstLine);
    // Declared outside the first try so that the second try can save it; the source workbook goes
    // out of scope at the end of the first try.
    std::unique_ptr<sheet::Workbook> book;
    try {
        ctx.log.write("正在读取完整商品档案表格...");
        std::unique_ptr<sheet::Workbook> source = sheet::openWorkbook(table);
        const sheet::Worksheet& complete = activeSheetOf(*source, table);
        book = sheet::Workbook::create();
        sheet::Worksheet& ws = book->sheet(0);
        sheet::copySheetCells(complete, ws, sheet::Paste::All);

        const frame::LocalTime& now = folder.pressed;
        // The title is written into A1 before any column is deleted, and it is merged across the
        // remaining columns afterwards.
        ws.setText(1, 1, folder.storeName + " " + frame::formatDate(now) + what.titleSuffix);
        ctx.log.write(what.deleteLine);
        for (int col : what.deletedColumns) sheet::deleteColumns(ws, col);
        const int lastCol = static_cast<int>(what.layout.widths.size());
        sheet::mergeCells(ws, {1, 1, 1, lastCol});
        // The last row is at least 2, so a table that copied no data rows still formats and prints
        // its header row.
        formatReviewTable(ws, what.layout, std::max(2, lastRowOf(ws, 1)), minuteStamp(now));
    } catch (...) {
        // Reading or reshaping the table failed: nothing was saved.
        const std::string reason = currentErrorText();
        ctx.log.write("错误：生成" + name + "时出错 - " + reason);
        ctx.dialogs.error("生成" + name + "时出错：" + reason, "错误");
        return;
    }
    // A save failure returns before the success lines and the print offer, so printing is only
    // offered for a file that was written.
    try {
        sheet::saveWorkbook(*book, output, sheet::FileFormat::Xlsx);
    } catch (...) {
        const std::string reason = currentErrorText();
        ctx.log.write("错误：保存" + name + "时出错 - " + reason);
        ctx.dialogs.error("保存" + name + "时出错：" + reason, "错误");
        return;
    }
    ctx.log.write(name + "生成完成！");
    ctx.log.write("输出文件：" + frame::displayPath(output));
    offerPrinting(ctx, boxText({name + "生成完成！", "是否立即打印？"}), output);
}

void runReviewStep(frame::ArchiveStepContext& ctx, const ReviewSheet& what) {
    runArchiveStep(ctx, what.startLine,
                   [&what](frame::ArchiveStepContext& c, const ArchiveFolder& folder) {
                       const fs::path table = productTablePath(folder);
                       if (!requireFile(c, table, "错误：完整商品档案文件不存在，请先执行第六步",
                                        "完整商品档案文件不存在，请先执行第六步！"))
                           return StepEnd::Refused;
                       buildSheet(c, folder, what, table);
                       // Returns Ran even when buildSheet failed, because buildSheet has already
                       // reported its own error.
                       return StepEnd::Ran;
                   });
}

}  // namespace

void buildStaffLookupSheet(frame::ArchiveStepContext& ctx) {
    runReviewStep(ctx, kStaffLookup);
}

void buildSupplierCheckSheet(frame::ArchiveStepContext& ctx) {
    runReviewStep(ctx, kSupplierCheck);
}

}  // namespace tandorel::archive
