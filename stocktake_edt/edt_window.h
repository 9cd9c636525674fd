/*
 * Declares the E店通 window: the control names of its buttons, seven numbered steps and the
 * description button, and a ToolWindow subclass that owns the run log and the step context each
 * step receives.
 */
#pragma once
// The E店通 stocktaking window `E店通盘点软件`, without widgets.

#include <functional>
#include <string_view>

#include "frame/tool_window.h"

namespace tandorel::edt {

// Control names of the window's buttons.
inline constexpr const char* kMakeFolderButton = "生成盘点文件夹";        // 1
inline constexpr const char* kMergePreCountButton = "预盘单合并处理";     // 2
inline constexpr const char* kShelfTableButton = "生成电子货架表";        // 3
inline constexpr const char* kFirstCountButton = "盘点报表盘点差异处理";  // 4
inline constexpr const char* kRecountButton = "复盘差异处理";             // 5
inline constexpr const char* kSelfCheckButton = "盘点结束店铺自查处理";   // 6
inline constexpr const char* kPackButton = "打包盘点文件";                // 7
inline constexpr const char* kAboutButton = "软件说明";

class EdtWindow : public frame::ToolWindow {
public:
    explicit EdtWindow(frame::Session& session);

    static constexpr const char* kName = "E店通盘点软件";
    static constexpr const char* kCaption = "Corvelle-E店通盘点软件v1.0";

    void startUp() override;
    frame::RunLog& runLog() override { return m_log; }
    frame::EdtRunLog& log() { return m_log; }
    frame::EdtStepContext& context() { return m_context; }

    // Wires a step to a button (done by bindEdtSteps).
    void bindStep(std::string_view button, std::function<void(frame::EdtStepContext&)> step);

private:
    // Must stay declared before m_context. The constructor builds the context with a reference to
    // this log, and members are built in declaration order, so swapping the two would hand the
    // context a log not yet built.
    frame::EdtRunLog m_log;
    frame::EdtStepContext m_context;
};

}  // namespace tandorel::edt
