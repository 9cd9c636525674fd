#pragma once
// The supplier list of the new back office: every supplier the store's on-sale products
// name, with its record from the E店通 supplier export, sorted by business mode and
// given a new code whose range depends on the mode (代销 1001…, 购销 2001…, 联营 3001…,
// any other mode the next free thousand from 4001, no mode 9999).

#include <functional>
#include <memory>
#include <string>

#include "frame/ports.h"
#include "sheet/model.h"

namespace tandorel::archive {

using LineSink = std::function<void(const std::string&)>;

// An input opened only when a builder reaches the phase that reads it, so that the lines
// of the earlier phases are in the log when a later input turns out to be unreadable.
template <typename T>
using OpenWhenNeeded = std::function<T&()>;

struct SupplierData {
    std::unique_ptr<sheet::Workbook> book;  // Sheet1 (upload copy) and Sheet2
    int records = 0;                        // supplier rows written
};

// `exportSheet`: the supplier export (name in B, fields in A and C to H, data from row
// 2); `products`: the complete product table (主供应商名称 in N, data from row 3).
SupplierData buildSupplierData(const sheet::Worksheet& exportSheet,
                               const sheet::Worksheet& products, const frame::LocalTime& now,
                               const LineSink& log);

// The new code of the next supplier of `mode` (nullopt: the mode is empty, "9999").
class SupplierCodes {
public:
    // The code text, and whether it left the mode's thousand (the codes of the next
    // mode begin there).
    struct Code {
        std::string text;
        bool overflow = false;
    };
    Code next(const std::string& mode);

private:
    std::vector<std::pair<std::string, int>> m_bases{
        {"代销", 1001}, {"购销", 2001}, {"联营", 3001}};
    std::vector<std::pair<std::string, int>> m_counts;
    int m_nextBase = 4001;
};

}  // namespace tandorel::archive
