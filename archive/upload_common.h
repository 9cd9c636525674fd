#pragma once
// What the upload steps of the archive window (suppliers, combinations, store prices,
// supplier relations, initial stock, product upload) share: their inputs' places, their
// checks, how they read cells and how they dress their sheets.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "archive/archive_step.h"
#include "archive/supplier_data.h"
#include "frame/step_context.h"
#include "sheet/model.h"

namespace tandorel::archive {

// The fixed store code of the new system's upload files.
inline constexpr const char* kStoreCode = "0002";
// Item codes whose way through a step is logged in extra lines (marked ***).
bool isTraceCode(std::string_view code);

// <main>/处理结果/<store>所有在售商品档案资料.xlsx, written by step 6.
std::filesystem::path productTablePath(const ArchiveFolder& folder);
// <main>/待上传新系统资料/供应商资料.xlsx, written by step 9.
std::filesystem::path supplierDataPath(const ArchiveFolder& folder);
// A file below the upload folder.
std::filesystem::path uploadFile(const ArchiveFolder& folder, std::string_view name);

// The checks the upload steps repeat, each refusing with its own line and box.
bool requireResultFolder(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder);
bool requireExportFolder(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder);
bool requireUploadFolder(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder);
bool requireProductTable(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder);
bool requireSupplierData(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder);

// The last row of a column holding a value, as End(xlUp) finds it from the sheet's
// bottom: 1 when the column is empty.
int lastRowOf(const sheet::Worksheet& ws, int col);
// What the cell shows (its number format applied) in a column wide enough for it, trimmed
// of blanks: a price or a quantity as formatted, never a narrow column's ### or rounding.
std::string shownText(const sheet::Worksheet& ws, int row, int col);
// An item code, barcode or supplier code, trimmed of blanks: a number gives its digits
// whatever its format shows (a 13-digit code under "@" is not 6.90123E+12).
std::string shownCode(const sheet::Worksheet& ws, int row, int col);
// Workbooks as the steps open them: an input with no sheet at all is refused.
sheet::Worksheet& activeSheetOf(sheet::Workbook& book, const std::filesystem::path& file);

// The sheet named "Sheet1" ("使用<what>：" + name is logged), else the first sheet with
// the warning "警告：未找到Sheet1，使用第一个工作表：" + name.
const sheet::Worksheet& sheetNamedSheet1(const sheet::Workbook& book, const LineSink& log,
                                         std::string_view what);

// Header cells: fill FFC000, bold, centred across; the font keeps its colour (automatic
// on a new sheet).
void dressHeader(sheet::Worksheet& ws, const sheet::Range& r);
// Row 1 of a new upload table: one header per column from A on, dressed as above, and each
// column's width where one is given (an empty `widths` keeps the default widths).
void writeHeaderRow(sheet::Worksheet& ws, std::initializer_list<std::string_view> headers,
                    std::initializer_list<double> widths = {});
// Thin black borders on every edge of `grid`; `centred` centred both ways.
void gridAndCentre(sheet::Worksheet& ws, const sheet::Range& grid, const sheet::Range& centred);
// A text cell that stays text whatever it looks like.
void setTextCell(sheet::Worksheet& ws, int row, int col, std::string_view text);

}  // namespace tandorel::archive
