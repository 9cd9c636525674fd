#include "archive/archive_steps.h"

#include "archive/folder_step.h"

namespace tandorel::archive {

void bindArchiveSteps(ArchiveWindow& window) {
    window.bindStep(kMakeFolderButton, createArchiveFolder);
}

}  // namespace tandorel::archive
