#pragma once
// The steps of the 星锐 count-sheet window and their wiring:
//  - step 1 `生成处理文件夹`: the store folder with its four sub-folders;
//  - `打开星锐后台`: the 星锐 back-office login page in the default browser;
//  - step 2 `星锐库存盘点单处理`: every 库存盘点单明细*.xls turned into E店通 import text;
//  - closing the window.

#include <string>

#include "countsheet_xr/countsheet_window.h"

namespace tandorel::countsheet {

// The login page of the 星锐 back office. The environment variable
// TANDOREL_XR_BACKOFFICE_URL overrides it (an https address only).
inline constexpr const char* kDefaultBackOfficeUrl = "https://xr.sixun.com.cn/Account/Login";
std::string backOfficeUrl();

void createProcessingFolder(frame::BufferedStepContext& ctx);
void openBackOffice(frame::BufferedStepContext& ctx);
void convertCountSheets(frame::BufferedStepContext& ctx);
// 关闭表格引擎: our engine holds nothing between files and ends no process, so only the
// line that users know from the log remains.
void closeEngine(frame::BufferedStepContext& ctx);

// Wires the window's steps to its buttons; called by the window's constructor.
void bindCountSheetSteps(CountSheetWindow& window);

}  // namespace tandorel::countsheet
