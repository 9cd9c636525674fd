/*
 * Runs step 2 for the E店通 window. mergePreCountSheets checks the store folder, the pre-count
 * export folder and its .xls files, then hands over to MergeRun. MergeRun drives
 * mergeAndSummarisePrecount with the window's log and progress bar and reports the outcome in the
 * status line and the boxes. The file count checked here is taken again inside MergeRun through
 * precountExports, which leaves out a summary saved in that folder, so the two counts can differ.
 * A missing folder or missing files end with guidance on exporting from E店通.
 */
#include "stocktake_edt/precount_step.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "frame/fs_util.h"
#include "sheet/io.h"
#include "stocktake_edt/precount_run.h"
#include "stocktake_edt/step_common.h"

namespace tandorel::edt {

namespace fs = std::filesystem;
using frame::LogLevel;

namespace {

// The headline is followed by the E店通 menu path and the folder the pre-count exports must go to.
std::string exportGuidance(const std::string& headline, const std::string& source) {
    return boxLines({headline, "", "操作指引：", "1. 打开思迅E店通 → 仓库 → 盘点业务 → 预盘单",
                     "2. 把所有的预盘单导出到：", source});
}

// Holds the paths and the file count for one run; mergePreCountSheets builds it as a temporary and
// calls run once.
class MergeRun {
public:
    MergeRun(frame::EdtStepContext& ctx, fs::path sourceDir, std::string source, fs::path target,
             size_t fileCount)
        : m_ctx(ctx),
          m_sourceDir(std::move(sourceDir)),
          m_source(std::move(source)),
          m_target(std::move(target)),
          m_fileCount(fileCount) {}

    void run();

private:
    void log(const std::string& text, LogLevel level = LogLevel::Info) {
        m_ctx.log.write(level, text);
    }

    frame::EdtStepContext& m_ctx;
    fs::path m_sourceDir;
    std::string m_source;
    fs::path m_target;
    size_t m_fileCount;
};

void MergeRun::run() {
    // n is the caller's xlsFiles count and is what the status line and the success box show, not
    // files.size().
    const std::string n = std::to_string(m_fileCount);
    try {
        log("开始执行增强合并，文件数量: " + n);
        m_ctx.setStatus("正在合并并汇总 " + n + " 个预盘单文件...", frame::kBlue);

        log("开始获取Excel文件列表: " + m_source);
        // The listing is taken again here; it is empty when the only .xls in the folder was the
        // summary.
        const std::vector<fs::path> files = precountExports(m_sourceDir);
        log("共找到 " + std::to_string(files.size()) + " 个Excel文件");
        if (files.empty()) {
            log("未找到Excel文件", LogLevel::Error);
            m_ctx.dialogs.warning(exportGuidance("在指定文件夹中未找到Excel文件！", m_source),
                                  "未找到文件");
            return;
        }
        log("成功获取 " + std::to_string(files.size()) + " 个Excel文件列表");
        log("Excel应用程序对象创建成功");

        const fs::path targetDir = m_target.parent_path();
        std::error_code ec;
        // create_directories without an error code throws on failure, which ends the run in the
        // catch below.
        if (!fs::is_directory(targetDir, ec)) {
            fs::create_directories(targetDir);
            log("创建目标文件夹: " + frame::displayPath(targetDir));
        }

        std::optional<std::string> failure;
        const std::optional<size_t> items = mergeAndSummarisePrecount(
            m_ctx.dialogs, files, m_source, m_target,
            [this](const std::string& text, LogLevel level) { log(text, level); }, &failure,
            [&](size_t done) { m_ctx.progress("预盘单", done, files.size()); });
        if (failure) {
            // A failed merge or save never ends in the success box: the user saw the
            // failure's box, and the earlier summary, if any, is still in place.
            log("Excel应用程序对象已清理");
            log("执行增强合并失败: " + *failure, LogLevel::Error);
            m_ctx.setStatus("预盘单合并汇总失败", frame::kRed);
            return;
        }
        // No count and no failure means a refusal whose box the user has already seen; the run
        // still ends in the green status and the success box, reporting 0 codes.
        size_t itemCount = 0;
        if (items) {
            itemCount = *items;
            log("成功处理 " + std::to_string(itemCount) + " 个商品货号");
        } else {
            log("字典对象为空，处理商品货号数为0", LogLevel::Warning);
        }
        log("Excel应用程序对象已清理");

        m_ctx.setStatus("成功合并汇总 " + n + " 个预盘单文件", frame::kGreen);
        log("预盘单合并汇总完成，文件数量: " + n + ", 商品数量: " + std::to_string(itemCount),
            LogLevel::Success);
        // The next-step line joins the store folder and the count-sheet folder with the native
        // separator.
        const std::string store = frame::displayPath(m_ctx.store.folderPath);
        m_ctx.dialogs.info(
            boxLines({"合并预盘单仓库总和汇总成功！", "", "共处理了 " + n + " 个文件",
                      "共处理了 " + std::to_string(itemCount) + " 个商品货号",
                      "已按货号汇总数据并保存到：", frame::displayPath(m_target), "",
                      "下一步操作：", "1. 请打开思迅E店通 → 仓库 → 盘点业务 → 存货盘点单",
                      "2. 打开所有存货盘点单", "3. 导出Excel保存到：",
                      store + frame::nativeSeparator() + displayRelative(kCountSheetFolder)}),
            "合并汇总成功");
    } catch (...) {
        const std::string reason = describeCurrentFailure().fullText();
        log("执行增强合并失败: " + reason, LogLevel::Error);
        m_ctx.dialogs.error("合并汇总过程中发生错误：" + reason, "合并错误");
        m_ctx.setStatus("预盘单合并汇总失败", frame::kRed);
    }
}

}  // namespace

void mergePreCountSheets(frame::EdtStepContext& ctx) {
    ctx.log.write(LogLevel::Info, "开始执行第二步：预盘单合并处理");
    // Stops when requireStoreFolder refuses; that function gives its own message.
    if (!requireStoreFolder(ctx)) return;

    const fs::path sourceDir = under(ctx.store.folderPath, kPreCountFolder);
    const std::string source = displayFolder(sourceDir);
    // The summary goes to the fixed file name inside the summary folder under the store folder.
    const fs::path target = under(under(ctx.store.folderPath, kSummaryFolder), kSummaryFileName);
    ctx.log.write(LogLevel::Info, "源文件夹: " + source);
    ctx.log.write(LogLevel::Info, "目标文件: " + frame::displayPath(target));

    try {
        std::error_code ec;
        if (!fs::is_directory(sourceDir, ec)) {
            ctx.log.write(LogLevel::Error, "预盘单文件夹不存在: " + source);
            ctx.dialogs.warning(exportGuidance("预盘单文件夹不存在！", source), "文件夹不存在");
            return;
        }
        // Only the count is kept here; MergeRun lists the files again.
        const size_t fileCount = xlsFiles(sourceDir).size();
        ctx.log.write(LogLevel::Info, "找到 " + std::to_string(fileCount) + " 个Excel文件");
        if (fileCount == 0) {
            ctx.log.write(LogLevel::Error, "预盘单文件夹中没有找到xls文件");
            ctx.dialogs.warning(exportGuidance("在预盘单文件夹中没有找到xls文件！", source),
                                "没有文件");
            return;
        }
        ctx.log.write(LogLevel::Info, "开始执行增强合并功能");
        // MergeRun catches its own exceptions; this catch covers the folder checks above.
        MergeRun(ctx, sourceDir, source, target, fileCount).run();
    } catch (...) {
        const std::string reason = describeCurrentFailure().fullText();
        ctx.log.write(LogLevel::Error, "预盘单合并处理失败: " + reason);
        ctx.dialogs.error("合并过程中发生错误：" + reason, "合并错误");
        ctx.setStatus("预盘单合并失败", frame::kRed);
    }
}

}  // namespace tandorel::edt
