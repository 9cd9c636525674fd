#include "stocktake_edt/precount_step.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "frame/fs_util.h"
#include "sheet/io.h"
#include "stocktake_edt/precount_summary.h"
#include "stocktake_edt/step_common.h"

namespace tandorel::edt {

namespace fs = std::filesystem;
using frame::LogLevel;

namespace {

std::string exportGuidance(const std::string& headline, const std::string& source) {
    return boxLines({headline, "", "操作指引：", "1. 打开思迅E店通 → 仓库 → 盘点业务 → 预盘单",
                     "2. 把所有的预盘单导出到：", source});
}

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
    // Merges the listed exports and writes the summary; returns the number of item codes
    // written, or nothing when no summary came out.
    std::optional<size_t> mergeAndSummarise(const std::vector<fs::path>& files);
    std::optional<size_t> summarise(const PrecountMerge& merge);

    frame::EdtStepContext& m_ctx;
    fs::path m_sourceDir;
    std::string m_source;
    fs::path m_target;
    size_t m_fileCount;
    // Set when the merge or the summary failed (its box already shown): the run then
    // ends in the failure path instead of the completion box.
    std::optional<std::string> m_failure;
};

void MergeRun::run() {
    const std::string n = std::to_string(m_fileCount);
    try {
        log("开始执行增强合并，文件数量: " + n);
        m_ctx.setStatus("正在合并并汇总 " + n + " 个预盘单文件...", frame::kBlue);
        m_ctx.letEventsRun();

        log("开始获取Excel文件列表: " + m_source);
        std::vector<fs::path> files;
        for (const fs::path& p : xlsFiles(m_sourceDir))
            if (frame::pathToUtf8(p.filename()) != kSummaryFileName) files.push_back(p);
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
        if (!fs::is_directory(targetDir, ec)) {
            fs::create_directories(targetDir);
            log("创建目标文件夹: " + frame::displayPath(targetDir));
        }

        const std::optional<size_t> items = mergeAndSummarise(files);
        if (m_failure) {
            // A failed merge or save never ends in the success box: the user saw the
            // failure's box, and the earlier summary, if any, is still in place.
            log("Excel应用程序对象已清理");
            log("执行增强合并失败: " + *m_failure, LogLevel::Error);
            m_ctx.setStatus("预盘单合并汇总失败", frame::kRed);
            return;
        }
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

std::optional<size_t> MergeRun::mergeAndSummarise(const std::vector<fs::path>& files) {
    std::string current;
    try {
        log("开始处理合并并返回汇总");
        log("创建合并工作簿成功");
        PrecountMerge merge;
        int opened = 0;
        for (const fs::path& file : files) {
            current = frame::pathToUtf8(file.filename());
            log("正在处理文件: " + current);
            std::error_code ec;
            if (!fs::exists(file, ec)) {
                log("文件不存在，跳过: " + m_source + current, LogLevel::Warning);
                m_ctx.dialogs.warning("文件不存在：" + m_source + current);
                continue;
            }
            const auto book = sheet::openWorkbook(file);
            if (book->sheetCount() == 0) throw sheet::FileError(file, "工作簿中没有工作表");
            if (++opened == 1) {
                log("开始复制标题格式");
                log("标题格式复制完成");
                log("复制第一个文件的标题格式");
            }
            const int lastRow = merge.appendExport(book->sheet(0));
            log("文件 " + current + " 的数据行数: " + std::to_string(lastRow));
            if (lastRow > 1)
                log("文件 " + current + " 复制了 " + std::to_string(lastRow - 1) + " 行数据");
        }

        if (opened == 0) {
            log("没有找到可处理的文件", LogLevel::Error);
            m_ctx.dialogs.warning("没有找到可处理的文件！");
            return std::nullopt;
        }
        if (merge.rows().empty()) {
            log("没有找到有效数据", LogLevel::Error);
            m_ctx.dialogs.warning("没有找到有效数据！");
            return std::nullopt;
        }
        log("成功合并 " + std::to_string(opened) +
            " 个文件，总数据行数: " + std::to_string(merge.rows().size() + 1));
        log("开始创建汇总表");
        std::optional<size_t> items = summarise(merge);
        if (!m_failure) log("处理合并并返回汇总完成", LogLevel::Success);
        return items;
    } catch (...) {
        const std::string reason = describeCurrentFailure().fullText();
        log("处理合并并返回汇总失败: " + reason + "，文件名: " + current, LogLevel::Error);
        m_ctx.dialogs.error(boxLines({"处理过程中出错：" + reason, "文件名: " + current}));
        if (!m_failure) m_failure = reason;
        return std::nullopt;
    }
}

std::optional<size_t> MergeRun::summarise(const PrecountMerge& merge) {
    try {
        log("开始创建汇总表并返回字典");
        const int lastRow = mergeSheetLastRow(merge.rows());
        log("源数据总行数: " + std::to_string(lastRow));
        if (lastRow < 2) {
            log("没有找到需要合并的数据", LogLevel::Error);
            m_ctx.dialogs.warning("没有找到需要合并的数据！");
            return std::nullopt;
        }
        log("创建字典对象成功");
        const size_t dataRows = static_cast<size_t>(lastRow - 1);
        log("读取数据到数组完成，数组大小: " + std::to_string(dataRows) + " 行");
        const std::vector<PrecountRow> items = summarisePrecount(merge.rows(), dataRows);
        log("字典汇总完成，唯一货号数量: " + std::to_string(items.size()));

        const auto book = buildPrecountSummary(items);
        log("创建结果工作簿成功");
        log("写入标题行完成");
        log("写入汇总数据完成，总行数: " + std::to_string(items.size() + 1));
        log("自动调整列宽完成");

        // The earlier summary stays until the new one is saved complete (the save
        // replaces it): a failed save must not leave the store without either.
        sheet::saveWorkbook(*book, m_target, sheet::FileFormat::Xls);
        log("结果文件保存成功: " + frame::displayPath(m_target));
        log("源工作簿已关闭");
        log("创建汇总表并返回字典完成", LogLevel::Success);
        return items.size();
    } catch (...) {
        const std::string reason = describeCurrentFailure().fullText();
        log("创建汇总表并返回字典失败: " + reason, LogLevel::Error);
        m_ctx.dialogs.error("汇总过程中出错：" + reason);
        m_failure = reason;
        return std::nullopt;
    }
}

}  // namespace

void mergePreCountSheets(frame::EdtStepContext& ctx) {
    ctx.log.write(LogLevel::Info, "开始执行第二步：预盘单合并处理");
    if (!requireStoreFolder(ctx)) return;

    const fs::path sourceDir = under(ctx.store.folderPath, kPreCountFolder);
    const std::string source = displayFolder(sourceDir);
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
        const size_t fileCount = xlsFiles(sourceDir).size();
        ctx.log.write(LogLevel::Info, "找到 " + std::to_string(fileCount) + " 个Excel文件");
        if (fileCount == 0) {
            ctx.log.write(LogLevel::Error, "预盘单文件夹中没有找到xls文件");
            ctx.dialogs.warning(exportGuidance("在预盘单文件夹中没有找到xls文件！", source),
                                "没有文件");
            return;
        }
        ctx.log.write(LogLevel::Info, "开始执行增强合并功能");
        MergeRun(ctx, sourceDir, source, target, fileCount).run();
    } catch (...) {
        const std::string reason = describeCurrentFailure().fullText();
        ctx.log.write(LogLevel::Error, "预盘单合并处理失败: " + reason);
        ctx.dialogs.error("合并过程中发生错误：" + reason, "合并错误");
        ctx.setStatus("预盘单合并失败", frame::kRed);
    }
}

}  // namespace tandorel::edt
