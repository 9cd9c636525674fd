#pragma once
// The product master upload of the new back office: the complete product table with
// renamed headers, the columns the new system does not take removed, the new supplier
// code and ten attributes of the E店通 product export added, and zero purchase units
// repaired. Works on the caller's in-memory copy of the table; the file stays as it is.

#include "archive/supplier_data.h"
#include "sheet/model.h"

namespace tandorel::archive {

struct UploadCounts {
    int supplierHits = 0, attributeHits = 0, unitFixes = 0;
};

// `table`: the sheet edited; `supplierData`: the first sheet of 供应商资料.xlsx (Sheet1, the new
// codes); `productExport`: the E店通 product export, whose sheet "Sheet1" is read (else its first
// sheet, with a warning).
UploadCounts buildProductUpload(const OpenWhenNeeded<sheet::Worksheet>& table,
                                const OpenWhenNeeded<const sheet::Worksheet>& supplierData,
                                const OpenWhenNeeded<const sheet::Workbook>& productExport,
                                const LineSink& log);

}  // namespace tandorel::archive
