/*
 * Step 2 of the 星锐 window merges the pre-count exports in the store's 预盘单 folder into one summary
 * file keyed by item code. mergePreCountSheets first needs a recorded store folder, an existing
 * source folder and at least one .xls file in it. It then calls runMerge, which lists the exports
 * again, runs edt::mergeAndSummarisePrecount with a progress callback and reports the result.
 * runMerge catches its own failures, so the outer catch sees only failures of the checks, and the
 * log file is saved whenever runMerge returns.
 */
#include "stocktake_xr/precount_step.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "frame/fs_util.h"
#include "stocktake_edt/precount_run.h"
#include "stocktake_xr/xr_common.h"

namespace tandorel::xr {

namespace fs = std::filesystem;
using edt::boxLines;

namespace {

// Builds the guidance box for a missing source; menuPath is the product name the first menu line
// starts with, which the callers spell differently.
std::string exportGuidance(const std::string& headline, const std::string& menuPath,
                           const std::string& source) {
    return boxLines({headline, "", "操作指引：",
                     "1. 打开" + menuPath + " → 库管 → 盘点业务 → 预盘单",
                     "2. 把所有的预盘单导出到：", source});
}

void runMerge(frame::BufferedStepContext& ctx, const fs::path& sourceDir, const std::string& source,
              const fs::path& target, size_t fileCount) {
    // n is the caller's count of .xls files and is what the status and the boxes show; the list
    // from precountExports is counted separately in the log.
    const std::string n = std::to_string(fileCount);
    try {
        ctx.setStatus("正在合并并汇总 " + n + " 个预盘单文件...", frame::kBlue);
        ctx.log.write("开始合并 " + n + " 个预盘单文件");

        const std::vector<fs::path> files = edt::precountExports(sourceDir);
        if (files.empty()) {
            ctx.log.write("错误：未找到可处理的Excel文件");
            ctx.dialogs.warning(
                exportGuidance("在指定文件夹中未找到Excel文件！", "思迅星锐", source),
                "未找到文件");
            return;
        }
        ctx.log.write("成功获取 " + std::to_string(files.size()) + " 个文件列表");
        ctx.log.write("Excel应用程序对象创建成功");

        const fs::path targetDir = target.parent_path();
        std::error_code ec;
        // A missing target folder is created with its parents; create_directories throws on
        // failure, which the catch below reports.
        if (!fs::is_directory(targetDir, ec)) {
            fs::create_directories(targetDir);
            ctx.log.write("创建目标文件夹：" + frame::displayPath(targetDir));
        }
        ctx.log.write("开始处理合并数据...");

        std::optional<std::string> failure;
        // failure is filled when the merge or the save fails; the callback reports done files out
        // of files.size() to the progress display.
        const std::optional<size_t> items = edt::mergeAndSummarisePrecount(
            ctx.dialogs, files, source, target, {}, &failure,
            [&](size_t done) { ctx.progress("预盘单", done, files.size()); });
        if (failure) {
            // A failed merge or save never ends in the success box: the user has seen the
            // failure's box, and an earlier summary, if any, is still in place.
            ctx.log.write("合并过程错误：" + *failure);
            ctx.setStatus("预盘单合并汇总失败", frame::kRed);
            return;
        }
        // No item count without a failure means an empty result: it is logged as a warning, yet
        // the success box still follows and shows 0 items.
        const size_t itemCount = items.value_or(0);
        if (items)
            ctx.log.write("合并完成，共处理 " + std::to_string(itemCount) + " 个商品货号");
        else
            ctx.log.write("警告：合并结果为空");
        ctx.log.write("Excel应用程序已关闭");

        ctx.setStatus("成功合并汇总 " + n + " 个预盘单文件", frame::kGreen);
        ctx.log.write("显示合并成功消息");
        const std::string store = frame::displayPath(ctx.store.folderPath);
        ctx.dialogs.info(
            boxLines({"合并预盘单仓库总和汇总成功！", "", "共处理了 " + n + " 个文件",
                      "共处理了 " + std::to_string(itemCount) + " 个商品货号",
                      "已按货号汇总数据并保存到：", frame::displayPath(target), "", "下一步操作：",
                      "1. 请打开思迅星锐后台 → 库管 → 盘点业务 → 库存盘点单",
                      "2. 打开所有库存盘点单", "3. 导出Excel保存到：",
                      store + frame::nativeSeparator() + edt::displayRelative(kStockCountFolder)}),
            "合并汇总成功");
    } catch (...) {
        const std::string reason = edt::describeCurrentFailure().description;
        ctx.log.write("合并过程错误：" + reason);
        ctx.dialogs.error("合并汇总过程中发生错误：" + reason, "合并错误");
        ctx.setStatus("预盘单合并汇总失败", frame::kRed);
    }
}

}  // namespace

void mergePreCountSheets(frame::BufferedStepContext& ctx) {
    ctx.log.write("开始执行第二步：预盘单合并处理");
    // requireStoreFolder logs and shows its own refusal, so this return needs nothing more.
    if (!requireStoreFolder(ctx)) return;

    const fs::path sourceDir = edt::under(ctx.store.folderPath, edt::kPreCountFolder);
    const std::string source = edt::displayFolder(sourceDir);
    // The target is the store folder, then 处理结果/预盘单仓库总和, then 预盘单仓库总和.xls.
    const fs::path target =
        edt::under(edt::under(ctx.store.folderPath, edt::kSummaryFolder), edt::kSummaryFileName);
    ctx.log.write("源文件夹：" + source);
    ctx.log.write("目标文件：" + frame::displayPath(target));

    try {
        std::error_code ec;
        // With the error_code form, a folder that cannot be checked counts as missing.
        if (!fs::is_directory(sourceDir, ec)) {
            ctx.log.write("错误：预盘单文件夹不存在");
            ctx.dialogs.warning(exportGuidance("预盘单文件夹不存在！", "思迅星锐后台", source),
                                "文件夹不存在");
            return;
        }
        // Only .xls files directly in the folder count; .xlsx files and sub-folders do not.
        const size_t fileCount = edt::xlsFiles(sourceDir).size();
        ctx.log.write("找到 " + std::to_string(fileCount) + " 个Excel文件");
        if (fileCount == 0) {
            ctx.log.write("错误：未找到Excel文件");
            ctx.dialogs.warning(
                exportGuidance("在预盘单文件夹中没有找到xls文件！", "思迅星锐后台", source),
                "没有文件");
            return;
        }
        ctx.log.write("开始执行文件合并...");
        runMerge(ctx, sourceDir, source, target, fileCount);
        ctx.log.write("第二步完成，保存日志文件");
        // Reached after runMerge however it ended, because runMerge never lets an exception out;
        // only the early returns above skip the save.
        ctx.log.saveFile();
    } catch (...) {
        const std::string reason = edt::describeCurrentFailure().description;
        ctx.log.write("合并错误：" + reason);
        ctx.dialogs.error("合并过程中发生错误：" + reason, "合并错误");
        ctx.setStatus("预盘单合并失败", frame::kRed);
    }
}

}  // namespace tandorel::xr
