#pragma once
// Packing the results folder for the count group: step 7 of the E店通 window and step 5
// of the 星锐 window (`打包盘点文件`). Both ask where to save, write
// <save folder>/<store folder name>.zip from 处理结果 with every sub-folder, fall back to
// a backup copy that the user zips by hand, report the size and offer to show the
// result. The 星锐 window logs nothing of it.

#include <cstdint>
#include <filesystem>
#include <string>

#include "frame/run_log.h"
#include "frame/step_context.h"
#include "stocktake_edt/step_common.h"

namespace tandorel::edt {

void packResults(frame::StepContext& ctx, const OptionalLog& log);
// The E店通 step: packResults with the window's levelled log.
void packStocktakeFiles(frame::EdtStepContext& ctx);

// 获取文件大小文本: "文件夹" for a folder, else "800 B", "1.5 KB", "5.0 MB".
std::string fileSizeText(const std::filesystem::path& path);
std::string sizeText(std::uintmax_t bytes);

}  // namespace tandorel::edt
