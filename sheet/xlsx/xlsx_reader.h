#pragma once
// The .xlsx reader with its limits open to callers that need others (tests, tools);
// sheet::readXlsxBytes uses the defaults.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "sheet/model.h"
#include "sheet/xlsx/zip_reader.h"

namespace tandorel::sheet::xlsx {

struct ReadLimits {
    ZipLimits zip;
    // Row slots all sheets together may allocate (see SheetContext::rowBudget).
    int64_t rowSlots = 16ll * kMaxRows;
};

std::unique_ptr<Workbook> readPackage(std::string_view bytes, const std::filesystem::path& name,
                                      const ReadLimits& limits);

}  // namespace tandorel::sheet::xlsx
