/*
 * Helpers the upload steps share. They build paths from the archive folder and store name, and run
 * refusal checks that log a line and show a box through requireFolder and requireFile. They read
 * cells as trimmed shown text or code digits, pick sheets while refusing a workbook with no
 * sheets, and apply small header, grid and text-cell formats.
 */
#include "archive/upload_common.h"

#include <algorithm>
#include <system_error>

#include "archive/archive_text.h"
#include "frame/fs_util.h"
#include "sheet/display.h"
#include "sheet/io.h"
#include "sheet/ops.h"

namespace tandorel::archive {

namespace fs = std::filesystem;

bool isTraceCode(std::string_view code) {
    return code == "805" || code == "840" || code == "933" || code == "931";
}

// The store name is part of the file name, so each store's step 6 output is found under its own
// name.
fs::path productTablePath(const ArchiveFolder& folder) {
    return folder.path(kResultFolder) /
           frame::pathFromUtf8(folder.storeName + "所有在售商品档案资料.xlsx");
}

fs::path supplierDataPath(const ArchiveFolder& folder) {
    return uploadFile(folder, "供应商资料.xlsx");
}

fs::path uploadFile(const ArchiveFolder& folder, std::string_view name) {
    return folder.path(kUploadFolder) / frame::pathFromUtf8(name);
}

bool requireResultFolder(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    const fs::path path = folder.path(kResultFolder);
    return requireFolder(ctx, path, "错误：处理结果文件夹不存在",
                         "处理结果文件夹不存在！请检查路径：" + frame::displayPath(path));
}

bool requireExportFolder(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    const fs::path path = folder.path(kExportFolder);
    return requireFolder(ctx, path, "错误：系统导出文件夹不存在",
                         "系统导出文件夹不存在！请检查路径：" + frame::displayPath(path));
}

// Unlike the result and export folder checks, this message names the step that creates the folder
// instead of showing its path.
bool requireUploadFolder(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    return requireFolder(ctx, folder.path(kUploadFolder),
                         "错误：待上传新系统资料文件夹不存在，请先执行第九步",
                         "待上传新系统资料文件夹不存在，请先执行第九步！");
}

bool requireProductTable(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    return requireFile(ctx, productTablePath(folder),
                       "错误：商品档案资料文件不存在，请先执行第六步",
                       "商品档案资料文件不存在，请先执行第六步！");
}

bool requireSupplierData(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    return requireFile(ctx, supplierDataPath(folder), "错误：供应商资料文件不存在，请先执行第九步",
                       "供应商资料文件不存在，请先执行第九步！");
}

int lastRowOf(const sheet::Worksheet& ws, int col) {
    // Raised to at least 1, so a loop over data rows from row 2 runs zero times on an empty
    // column.
    return std::max(1, ws.lastRowInColumn(col));
}

std::string shownText(const sheet::Worksheet& ws, int row, int col) {
    return trimBlanks(sheet::formattedText(ws, row, col));
}

std::string shownCode(const sheet::Worksheet& ws, int row, int col) {
    return trimBlanks(sheet::codeText(ws, row, col));
}

sheet::Worksheet& activeSheetOf(sheet::Workbook& book, const fs::path& file) {
    if (book.sheetCount() == 0) throw sheet::FileError(file, "工作簿中没有工作表");
    // An out-of-range active index is clamped: with three sheets, an index of 5 opens sheet 2 and
    // -1 opens sheet 0.
    return book.sheet(std::clamp(book.activeSheet, 0, book.sheetCount() - 1));
}

const sheet::Worksheet& sheetNamedSheet1(const sheet::Workbook& book, const LineSink& log,
                                         std::string_view what) {
    if (const sheet::Worksheet* named = book.sheetByName("Sheet1")) {
        log("使用" + std::string(what) + "：" + named->name());
        return *named;
    }
    // When there is no Sheet1, a workbook with no sheets at all is refused with its source path.
    if (book.sheetCount() == 0) throw sheet::FileError(book.sourcePath, "工作簿中没有工作表");
    log("警告：未找到Sheet1，使用第一个工作表：" + book.sheet(0).name());
    return book.sheet(0);
}

void dressHeader(sheet::Worksheet& ws, const sheet::Range& r) {
    sheet::setFill(ws, r, sheet::Fill::solidColor(0xFFC000));
    // No colour is given here; buildSupplierData sets black on its new-code header right after
    // calling this.
    sheet::setFont(ws, r, {.bold = true});
    sheet::setAlignment(ws, r, sheet::HAlign::Center);
}

void writeHeaderRow(sheet::Worksheet& ws, std::initializer_list<std::string_view> headers,
                    std::initializer_list<double> widths) {
    int col = 1;
    for (std::string_view header : headers) ws.setText(1, col++, header);
    dressHeader(ws, {1, 1, 1, static_cast<int>(headers.size())});
    col = 1;
    // Widths are applied from column A independently of the headers, so when fewer widths than
    // headers are given, the later columns keep their default width.
    for (double width : widths) ws.setColumnWidth(col++, width);
}

void gridAndCentre(sheet::Worksheet& ws, const sheet::Range& grid, const sheet::Range& centred) {
    sheet::setBorders(ws, grid, {sheet::BorderStyle::Thin, 0x000000}, sheet::kAllBorders);
    sheet::setAlignment(ws, centred, sheet::HAlign::Center, sheet::VAlign::Center);
}

void setTextCell(sheet::Worksheet& ws, int row, int col, std::string_view text) {
    // Empty text clears the cell instead of storing an empty text value.
    if (text.empty()) {
        ws.clearValue(row, col);
        return;
    }
    ws.setText(row, col, text);
}

}  // namespace tandorel::archive
