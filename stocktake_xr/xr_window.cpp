/*
 * Builds the 星锐 window with its five buttons, a run log, and a step context over that log, then
 * wires the steps. startUp later sets the two-line captions and starts a fresh log.
 */
#include "stocktake_xr/xr_window.h"

#include "frame/resume.h"
#include "stocktake_xr/xr_steps.h"

namespace tandorel::xr {

using frame::Button;

XrWindow::XrWindow(frame::Session& session)
    : ToolWindow(
          session, frame::WindowKind::Xr, kName, kCaption,
          {Button{kMakeFolderButton, "1、生成盘点文件夹"},
           Button{kMergePreCountButton, "2、预盘单合并处理"},
           Button{kShelfTableButton, "3、生成电子货架表"}, Button{kPackButton, "5、打包压缩数据"},
           Button{kDifferenceButton, "4、盘点报表盘点差异处理"}}),
      m_log(session.clock(), store(), frame::kXrLogFileName),
      m_context{baseContext(), m_log} {
    // The level is ignored, so every selector message goes into this window's log.
    selector().log = [this](frame::SelectorLogLevel, std::string_view text) { m_log.write(text); };
    setResumeAction([this] { return frame::resumeBuffered(m_context); });
    bindXrSteps(*this);
}

void XrWindow::bindStep(std::string_view button,
                        std::function<void(frame::BufferedStepContext&)> step) {
    // The step is moved into the handler, which calls it with the window's own context.
    wire(button, [this, step = std::move(step)] { step(m_context); });
}

void XrWindow::startUp() {
    selector().startUp();
    setCaption(kMergePreCountButton, "2、预盘单合并处理\r\n(导出文件到预盘单文件夹)");
    setCaption(kShelfTableButton, "3、生成电子货架表\r\n(导出文件到库存盘点单文件夹)");
    setCaption(kPackButton, "5、打包盘点文件\r\n(将结果文件打包)");
    status().set("请选择门店并点击生成按钮", frame::kBlue);
    // Clearing first leaves only the start-up lines in the log.
    m_log.clear();
    m_log.write("Corvelle-星锐 盘点表格处理管理系统 启动完成");
    m_log.write("请选择门店并点击生成盘点文件夹按钮开始");
}

}  // namespace tandorel::xr
