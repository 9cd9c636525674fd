/*
 * Shows the software description in an info box titled 软件说明, then logs that the user viewed it.
 */
#include "stocktake_edt/about_step.h"

#include "frame/help_text.h"

namespace tandorel::edt {

void showSoftwareDescription(frame::EdtStepContext& ctx) {
    ctx.dialogs.info(frame::softwareDescription(), "软件说明");
    ctx.log.write(frame::LogLevel::Info, "用户查看软件说明");
}

}  // namespace tandorel::edt
