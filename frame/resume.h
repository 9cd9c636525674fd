#pragma once
// Continuing today's count in a store folder made earlier. A window's step 1 records its
// store folder only for as long as the program runs, and the 星锐 step 1 can only replace
// an existing folder; after a restart, or in a second headless run, this records today's
// existing folder of the selected store exactly as a successful step 1 would, without
// creating or deleting anything.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "frame/step_context.h"
#include "frame/window_kind.h"

namespace tandorel::frame {

// The caption of the windows' context-menu entry.
inline constexpr const char* kResumeCaption = "继续今天的盘点";

// The folder name a window's step 1 gives a store on `day`.
std::string storeFolderName(WindowKind kind, std::string_view storeName, const LocalTime& day);

// Today's folder of the store the selector names now (without logging or asking);
// nullopt when it names no usable store.
std::optional<std::filesystem::path> todaysStoreFolder(const StepContext& ctx);

// Each records today's folder of the selected store as that window's step 1 does (the
// E店通 log goes on appending to the folder's existing log file; the 星锐 and count-sheet
// logs take back the lines their file holds). A missing folder is refused with a log
// line and a warning box. True when the folder was recorded.
bool resumeEdt(EdtStepContext& ctx);
bool resumeBuffered(BufferedStepContext& ctx);
// The archive window derives its folder at every press and records nothing: this only
// checks that today's folder is there, so that a refusal comes before any step runs.
bool resumeArchive(ArchiveStepContext& ctx);

}  // namespace tandorel::frame
