#pragma once
// Merged ranges as files list them may overlap, which Excel repairs by dropping all but
// one. Readers resolve them once, after the sheet is read, in n log n: a hostile file
// with a million merges must not cost n squared.

#include <vector>

#include "sheet/model.h"

namespace tandorel::sheet {

// Appends `merges` to the sheet's own (which must not overlap them), keeping of any
// overlapping ones the first by top row, then by order in `merges`.
void addMergesKeepingFirst(Worksheet& ws, std::vector<Range> merges);

}  // namespace tandorel::sheet
