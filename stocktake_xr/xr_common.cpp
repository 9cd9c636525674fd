/*
 * Refuses a step, with a log line and a warning box, while the context records no store folder.
 */
#include "stocktake_xr/xr_common.h"

namespace tandorel::xr {

bool requireStoreFolder(frame::BufferedStepContext& ctx) {
    if (!ctx.store.folderPath.empty()) return true;
    ctx.log.write("错误：请先创建盘点文件夹");
    ctx.dialogs.warning("请先点击\"生成盘点文件夹\"按钮创建文件夹！", "未创建文件夹");
    return false;
}

}  // namespace tandorel::xr
