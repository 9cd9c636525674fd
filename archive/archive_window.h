/*
 * Declares the archive window, which exposes one log both as the frame's RunLog and as its
 * ArchiveRunLog, and hands steps the shared context through bindStep.
 */
#pragma once
// The product archive window `E店通门店商品档案整理`, without widgets.

#include <functional>
#include <string_view>

#include "frame/tool_window.h"

namespace tandorel::archive {

// These are the button ids the constructor uses; the other buttons' ids are string literals there,
// so a bindStep call must pass the same string.
inline constexpr const char* kReceiptsButton = "采购入库单处理";
inline constexpr const char* kMakeFolderButton = "生成处理数据文件夹";  // 1

class ArchiveWindow : public frame::ToolWindow {
public:
    explicit ArchiveWindow(frame::Session& session);

    static constexpr const char* kName = "E店通门店商品档案整理";
    static constexpr const char* kCaption = "E店通门店商品档案整理";

    void startUp() override;
    frame::RunLog& runLog() override { return m_log; }
    frame::ArchiveRunLog& log() { return m_log; }
    frame::ArchiveStepContext& context() { return m_context; }

    void bindStep(std::string_view button, std::function<void(frame::ArchiveStepContext&)> step);

private:
    frame::ArchiveRunLog m_log;
    frame::ArchiveStepContext m_context;
};

}  // namespace tandorel::archive
