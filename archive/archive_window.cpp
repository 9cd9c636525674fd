/*
 * Builds the archive window: the base tool window gets fifteen buttons, each an id and a caption,
 * and the constructor then wires the selector's log, the resume action and the steps. Every step
 * receives the window's single ArchiveStepContext, which holds m_log, so all steps write to one
 * run log.
 */
#include "archive/archive_window.h"

#include "archive/archive_steps.h"
#include "frame/resume.h"

namespace tandorel::archive {

using frame::Button;

// m_log is built before m_context because it is declared first, so the context can hold it;
// declaring them in the other order would hand the context an unbuilt log.
ArchiveWindow::ArchiveWindow(frame::Session& session)
    : ToolWindow(session, frame::WindowKind::Archive, kName, kCaption,
                 {Button{kReceiptsButton, "补单、入库单处理"},
                  Button{kMakeFolderButton, "1、生成处理数据文件夹"},
                  Button{"预盘单导出货号", "2、预盘单导出货号"},
                  Button{"批发销售单导出货号", "3、批发销售单导出货号"},
                  Button{"所有货号合并整理", "4、所有货号合并整理"},
                  Button{"生成电子货架表", "5、生成所有电子货架表"},
                  Button{"生成完整商品表格", "6、生成完整商品表格"},
                  Button{"门店查找档案商品", "7、门店查找档案商品"},
                  Button{"店长核对商品供应商", "8、店长核对商品供应商"},
                  Button{"供应商资料处理", "9、供应商资料处理"},
                  Button{"商品组合关系处理", "10、商品（组合关系）"},
                  Button{"商品门店价格处理", "11、商品（商品门店价格）"},
                  Button{"商品供应商关系处理", "12、商品（供应商商品关系）"},
                  Button{"商品初始库存处理", "13、商品（商品初始库存）"},
                  Button{"商品档案上传处理", "14、商品档案上传处理"}}),
      m_log(session.clock()),
      m_context{baseContext(), m_log} {
    // Selector messages of every level go to the run log, and the level is dropped.
    selector().log = [this](frame::SelectorLogLevel, std::string_view text) { m_log.write(text); };
    setResumeAction([this] { return frame::resumeArchive(m_context); });
    bindArchiveSteps(*this);
}

void ArchiveWindow::bindStep(std::string_view button,
                             std::function<void(frame::ArchiveStepContext&)> step) {
    // The step is moved into the handler, which calls it with m_context on each press; this is
    // captured, so the handler must not outlive the window.
    wire(button, [this, step = std::move(step)] { step(m_context); });
}

void ArchiveWindow::startUp() {
    selector().startUp();
    // The selector is reset first, and the log is then cleared so the start lines begin a fresh
    // log.
    m_log.clear();
    m_log.write("程序已启动，请选择门店并点击生成按钮");
    m_log.write("提示：请按顺序执行各个步骤（1-8步）");
    m_log.write(std::string(42, '='));
}

}  // namespace tandorel::archive
