#pragma once
// What every step of the product archive window shares. The window records no folder:
// each press derives the archive folder afresh from the store selection and today's
// date, so a step run after midnight looks for the new day's folder. Every step but
// step 1 runs in one frame:
//
//   runArchiveStep(ctx, "开始执行第二步：预盘单导出货号",
//                  [](frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
//                      if (!requireFolder(ctx, folder.path(kPreCountFolder), ...))
//                          return StepEnd::Refused;   // nothing reaches the log file
//                      ...                             // the worker
//                      return StepEnd::Ran;            // the step's block is appended
//                  });

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "frame/step_context.h"

namespace tandorel::archive {

// The tree below the archive folder, in the order step 1 creates it.
inline constexpr const char* kExportFolder = "系统导出";
inline constexpr const char* kPreCountFolder = "系统导出/预盘单";
inline constexpr const char* kWholesaleFolder = "系统导出/批发销售单";
inline constexpr const char* kResultFolder = "处理结果";
inline constexpr const char* kPreCountCodesFolder = "处理结果/预盘单货号";
inline constexpr const char* kWholesaleCodesFolder = "处理结果/批发销售单货号";
// Made by the first upload step that needs it, not by step 1.
inline constexpr const char* kUploadFolder = "待上传新系统资料";

// "<store> <yyyy-mm-dd> 门店商品档案数据处理"
std::string archiveFolderName(std::string_view storeName, const frame::LocalTime& today);

// The archive folder of one button press.
struct ArchiveFolder {
    std::string storeName;
    std::string name;            // archiveFolderName()
    std::filesystem::path root;  // drive D + name
    // The press's one clock reading: the folder's date, and the date and time the step's
    // titles and footers carry, so that a press across midnight never mixes two days.
    frame::LocalTime pressed;

    // A relative path such as kPreCountFolder or "处理结果/电子货架表.xlsx" below the root.
    std::filesystem::path path(std::string_view relative) const;
    // The log file every step appends its block to.
    std::filesystem::path logFile() const;
};

ArchiveFolder archiveFolder(const std::filesystem::path& driveD, std::string storeName,
                            const frame::LocalTime& today);

// Whether a step got as far as its worker. A step stopped by the store check, the
// folder check or one of its own checks leaves the log file as it was.
// LogSaved: the body appended its block itself because it shows lines after that.
enum class StepEnd { Ran, Refused, LogSaved };

using StepBody = std::function<StepEnd(frame::ArchiveStepContext&, const ArchiveFolder&)>;

// The shared prologue (clear the display, start line, date, store, archive folder
// present), then `body`, then the epilogue (the shown lines appended to the log file).
// A failure the body does not handle itself is logged and shown as an error, and the
// run still reaches the log file.
void runArchiveStep(frame::ArchiveStepContext& ctx, std::string_view startLine,
                    const StepBody& body);

// A refused check: logs `logText` (which begins "错误："), shows a warning box titled
// "提示" and gives StepEnd::Refused.
StepEnd refuse(frame::ArchiveStepContext& ctx, std::string_view logText,
               const std::string& boxText);
// True when `folder` is a folder; otherwise refuses as above and gives false.
bool requireFolder(frame::ArchiveStepContext& ctx, const std::filesystem::path& folder,
                   std::string_view logText, const std::string& boxText);
// True when `file` exists; otherwise refuses as above and gives false.
bool requireFile(frame::ArchiveStepContext& ctx, const std::filesystem::path& file,
                 std::string_view logText, const std::string& boxText);

// 打印表格文件: prints a saved workbook's active sheet on the default printer and
// reports it ("打印任务已发送" and a box), or reports the failure; never ends the step.
void printTableFile(frame::ArchiveStepContext& ctx, const std::filesystem::path& workbook);

// Asks "打印确认" (Yes/No, information icon) with `text`; on Yes prints the workbook.
void offerPrinting(frame::ArchiveStepContext& ctx, const std::string& text,
                   const std::filesystem::path& workbook);

// The description of the exception being handled, as the user reads it after
// "错误：… - " (call inside a catch block).
std::string currentErrorText();

// How a failed folder creation reads to the user: the two numbers the window names
// (75: the path cannot be used, e.g. a file of that name is in the way or the name is
// refused; 76: a part of the path is missing, such as the drive) and the rest with the
// platform's own description and number.
struct FolderFailure {
    int number = 0;  // 75, 76, or the platform's code
    std::string description;
};
FolderFailure classifyFolderFailure(const std::error_code& ec);

// "yyyy-mm-dd hh:mm", the time the printed tables carry in their footers.
std::string minuteStamp(const frame::LocalTime& t);

// Message-box lines joined with CR LF.
std::string boxText(std::initializer_list<std::string_view> lines);

}  // namespace tandorel::archive
