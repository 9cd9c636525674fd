#pragma once
// What the steps of the E店通 window share: the store folder's layout, the refusal
// when step 1 has not run, and how a failure is described to the user.

#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "frame/run_log.h"
#include "frame/step_context.h"
#include "sheet/model.h"

namespace tandorel::edt {

// Sub-folders of the store folder, in the order step 1 creates them.
inline constexpr const char* kExportFolder = "系统导出";
inline constexpr const char* kPreCountFolder = "系统导出/预盘单";
inline constexpr const char* kCountSheetFolder = "系统导出/存货盘点单";
inline constexpr const char* kResultFolder = "处理结果";
inline constexpr const char* kSummaryFolder = "处理结果/预盘单仓库总和";
inline constexpr const char* kCountSummaryFolder = "处理结果/存货盘点单总和";
inline constexpr const char* kStoreSubFolders[] = {kExportFolder,     kPreCountFolder,
                                                   kCountSheetFolder, kResultFolder,
                                                   kSummaryFolder,    kCountSummaryFolder};

inline constexpr const char* kSummaryFileName = "预盘单仓库总和.xls";
inline constexpr const char* kShelfTableFileName = "电子货架表.xlsx";

// A relative path such as "系统导出/预盘单" joined onto `base`.
std::filesystem::path under(const std::filesystem::path& base, std::string_view relative);
// The same relative path as the user's platform writes it ("系统导出\预盘单" on Windows).
std::string displayRelative(std::string_view relative);
// A folder as the messages show it: its path and a trailing separator.
std::string displayFolder(const std::filesystem::path& folder);

// The run's date and time as titles show it: "yyyy-mm-dd hh:mm".
std::string minuteStamp(const frame::LocalTime& t);

// Message-box lines joined with CR LF.
std::string boxLines(std::initializer_list<std::string_view> lines);

// Steps 2 to 5 need the folder step 1 recorded. Logs and shows the refusal and returns
// false when there is none.
bool requireStoreFolder(frame::EdtStepContext& ctx);

// A failure as the user sees it: the reason, a number and where it happened.
struct FailureInfo {
    std::string description;
    int number = 0;      // the platform's error code where it gave one, else 0
    std::string source;  // the file concerned, else the program

    // The description with the file and the code, for boxes and lines that have no
    // place of their own for them: "reason（file，错误代码：13）".
    std::string fullText() const;
    // The description with the file concerned, for boxes that give the code a line of
    // their own: "reason（file）".
    std::string withSource() const;
};
FailureInfo describeFailure(const std::exception& e);
// Describes the exception being handled (call inside a catch block).
FailureInfo describeCurrentFailure();

// The first sheet of a workbook read from `file`; a workbook without sheets is refused
// as a broken file.
sheet::Worksheet& firstSheet(sheet::Workbook& book, const std::filesystem::path& file);

// True when the name ends in ".xls", letter case ignored (".xlsx" does not).
bool hasXlsExtension(std::string_view fileName);
// The .xls files directly in `folder`, in the order the folder lists them.
std::vector<std::filesystem::path> xlsFiles(const std::filesystem::path& folder);

// Where a step that several windows share logs; empty for a window that logs none of
// it (the 星锐 windows leave out lines that the E店通 window writes).
using OptionalLog = std::function<void(frame::LogLevel, std::string_view)>;
void logTo(const OptionalLog& log, frame::LogLevel level, std::string_view text);

}  // namespace tandorel::edt
