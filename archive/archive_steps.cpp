#include "archive/archive_steps.h"

namespace tandorel::archive {

void bindArchiveSteps(ArchiveWindow&) {}

}  // namespace tandorel::archive
