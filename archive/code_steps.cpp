/*
 * Steps 2 to 4 run inside runArchiveStep, which calls the step body with the context and the
 * store's ArchiveFolder. Steps 2 and 3 share exportCodes and differ only in a CodeExport record:
 * it reads every .xls file of an input folder, gathers distinct column-B codes in a CodeList and
 * writes them to the file named by codeFile. Step 4 needs both of those files, reads them back and
 * writes the merged list to the result folder. A missing prerequisite gives StepEnd::Refused, and
 * every other end, errors included, gives StepEnd::Ran.
 */
#include "archive/code_steps.h"

#include <memory>

#include "archive/archive_step.h"
#include "archive/item_codes.h"
#include "frame/fs_util.h"
#include "frame/text_file.h"
#include "sheet/io.h"

namespace tandorel::archive {

namespace fs = std::filesystem;

namespace {

// What steps 2 and 3 differ in.
struct CodeExport {
    const char* startLine;
    CodeSheet kind;
    const char* inputFolder;
    const char* folderLabel;  // 预盘单 / 批发销售单, as the messages name the folder
    const char* outputFolder;
    const char* outputSuffix;  // after the store name
    const char* doneText;      // "预盘单货号提取完成"
};

constexpr CodeExport kPreCount = {"开始执行第二步：预盘单导出货号",
                                  CodeSheet::PreCount,
                                  kPreCountFolder,
                                  "预盘单",
                                  kPreCountCodesFolder,
                                  "所有购销和代销商品货号.txt",
                                  "预盘单货号提取完成"};
constexpr CodeExport kWholesale = {"开始执行第三步：批发销售单导出货号",
                                   CodeSheet::Wholesale,
                                   kWholesaleFolder,
                                   "批发销售单",
                                   kWholesaleCodesFolder,
                                   "所有联营商品货号.txt",
                                   "批发销售单货号提取完成"};

// Export and merge both use this, so step 4 looks for exactly the files steps 2 and 3 wrote: the
// store name plus the step's suffix, inside the step's codes folder.
fs::path codeFile(const ArchiveFolder& folder, const CodeExport& what) {
    return folder.path(what.outputFolder) /
           frame::pathFromUtf8(folder.storeName + what.outputSuffix);
}

StepEnd exportCodes(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder,
                    const CodeExport& what) {
    const std::string label = what.folderLabel;
    const fs::path input = folder.path(what.inputFolder);
    // Only a missing input folder refuses the step; an empty folder or unreadable files still end
    // it as run.
    if (!requireFolder(ctx, input, "错误：" + label + "文件夹不存在", label + "文件夹不存在！"))
        return StepEnd::Refused;

    const fs::path output = codeFile(folder, what);
    const std::string shownOutput = frame::displayPath(output);
    ctx.log.write("开始处理" + label + "文件...");
    ctx.log.write("输出文件路径：" + shownOutput);

    // Only files matching *.xls are read, in the order listFolder returns them.
    const std::vector<fs::path> files = frame::listFolder(input, frame::EntryKind::Files, "*.xls");
    if (files.empty()) {
        const std::string missing = "在" + label + "文件夹中未找到.xls文件";
        ctx.log.write("错误：" + missing);
        ctx.dialogs.warning(missing + "！", "提示");
        // With no files nothing is written, so a code file from an earlier run stays as it was.
        return StepEnd::Ran;
    }

    CodeList codes;
    size_t number = 0;
    for (const fs::path& file : files) {
        const std::string name = frame::pathToUtf8(file.filename());
        // Progress is reported before the counter rises, so it reads 0 of n for the first file,
        // while the log numbers files from 1.
        ctx.progress(label, number, files.size());
        ctx.log.write("正在处理文件 (" + std::to_string(++number) + ")：" + name);
        // Each file is tried on its own: a failure is logged and shown, and the loop goes on with
        // the next file.
        try {
            const std::unique_ptr<sheet::Workbook> book = sheet::openWorkbook(file);
            if (book->sheetCount() == 0) throw sheet::FileError(file, "工作簿中没有工作表");
            // The active sheet is read, which need not be the first sheet.
            const sheet::Worksheet& ws = book->sheet(book->activeSheet);
            // The codes a broken file gave before it failed stay listed.
            const SheetCodes got = collectCodes(ws, what.kind, codes);
            ctx.log.write("  文件总行数：" + std::to_string(got.lastRow));
            ctx.log.write("  本文件新增 " + std::to_string(got.added) + " 个货号");
        } catch (...) {
            const std::string reason = currentErrorText();
            ctx.log.write("错误：处理文件 " + name + " 时出错 - " + reason);
            ctx.dialogs.warning("处理文件 " + name + " 时出错：" + reason, "文件处理错误");
        }
    }
    // This count covers every listed file, including those that failed.
    ctx.log.write("共处理 " + std::to_string(files.size()) + " 个Excel文件");

    // All files feed one list, so a code found in several files is written once, at its first
    // position.
    if (codes.empty()) {
        ctx.log.write("错误：未在.xls文件中找到货号数据");
        ctx.dialogs.warning("未在.xls文件中找到货号数据！", "提示");
        return StepEnd::Ran;
    }
    const std::string n = std::to_string(codes.size());
    ctx.log.write("开始整理货号数据，共 " + n + " 个货号");
    try {
        // The file is rewritten whole on each run; a write failure shows an error box and the step
        // still ends as Ran.
        frame::writeTextFile(output, codeFileText(codes));
    } catch (...) {
        const std::string reason = currentErrorText();
        ctx.log.write("错误：保存文本文件时出错 - " + reason);
        ctx.dialogs.error("保存文本文件时出错：" + reason, "错误");
        return StepEnd::Ran;
    }
    ctx.log.write("货号文件保存成功：" + shownOutput);
    ctx.log.write(std::string(what.doneText) + "，共提取 " + n + " 个货号");
    ctx.dialogs.info(boxText({std::string(what.doneText) + "！", "共提取 " + n + " 个货号",
                              "保存位置：" + shownOutput}),
                     "完成");
    return StepEnd::Ran;
}

}  // namespace

void exportPreCountCodes(frame::ArchiveStepContext& ctx) {
    runArchiveStep(ctx, kPreCount.startLine,
                   [](frame::ArchiveStepContext& c, const ArchiveFolder& f) {
                       return exportCodes(c, f, kPreCount);
                   });
}

void exportWholesaleCodes(frame::ArchiveStepContext& ctx) {
    runArchiveStep(ctx, kWholesale.startLine,
                   [](frame::ArchiveStepContext& c, const ArchiveFolder& f) {
                       return exportCodes(c, f, kWholesale);
                   });
}

namespace {

StepEnd mergeCodes(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    // Both paths come from codeFile, so they use the same folders and names as steps 2 and 3.
    const fs::path preCount = codeFile(folder, kPreCount);
    const fs::path wholesale = codeFile(folder, kWholesale);
    // The checks short-circuit: a missing pre-count file is reported alone, and the wholesale file
    // is not checked.
    if (!requireFile(ctx, preCount, "错误：预盘单货号文件不存在，请先执行第二步",
                     "预盘单货号文件不存在，请先执行第二步！") ||
        !requireFile(ctx, wholesale, "错误：批发销售单货号文件不存在，请先执行第三步",
                     "批发销售单货号文件不存在，请先执行第三步！"))
        return StepEnd::Refused;

    const fs::path output =
        folder.path(kResultFolder) / frame::pathFromUtf8(folder.storeName + "所有在售商品货号.txt");
    const std::string shownOutput = frame::displayPath(output);
    ctx.log.write("开始合并整理货号文件...");
    ctx.log.write("预盘单货号文件：" + frame::displayPath(preCount));
    ctx.log.write("批发销售单货号文件：" + frame::displayPath(wholesale));
    ctx.log.write("输出文件：" + shownOutput);

    CodeList codes;
    ctx.log.write("正在读取预盘单货号文件...");
    // Pre-count codes go in first, so they come before codes found only in the wholesale file; a
    // wholesale code already listed is dropped by CodeList.
    addCodeFileText(frame::readTextFile(preCount), codes);
    ctx.log.write("预盘单货号读取完成，共 " + std::to_string(codes.size()) + " 个货号");
    ctx.log.write("正在读取批发销售单货号文件...");
    addCodeFileText(frame::readTextFile(wholesale), codes);
    // The merged list's size, not the second file's alone.
    ctx.log.write("批发销售单货号读取完成，共 " + std::to_string(codes.size()) + " 个货号");

    // Two empty code files give this warning, and nothing is written.
    if (codes.empty()) {
        ctx.log.write("错误：合并后未找到任何货号数据");
        ctx.dialogs.warning("合并后未找到任何货号数据！", "提示");
        return StepEnd::Ran;
    }
    ctx.log.write("开始整理合并后的货号数据...");
    try {
        frame::writeTextFile(output, codeFileText(codes));
    } catch (...) {
        const std::string reason = currentErrorText();
        ctx.log.write("错误：保存合并文件时出错 - " + reason);
        ctx.dialogs.error("保存合并文件时出错：" + reason, "错误");
        return StepEnd::Ran;
    }
    const std::string n = std::to_string(codes.size());
    ctx.log.write("合并货号文件保存成功：" + shownOutput);
    ctx.log.write("所有货号合并整理完成，共 " + n + " 个货号");
    ctx.dialogs.info(
        boxText({"所有货号合并整理完成！", "共合并 " + n + " 个货号", "保存位置：" + shownOutput}),
        "完成");
    return StepEnd::Ran;
}

}  // namespace

void mergeAllCodes(frame::ArchiveStepContext& ctx) {
    runArchiveStep(ctx, "开始执行第四步：所有货号合并整理", mergeCodes);
}

}  // namespace tandorel::archive
