#pragma once
// Touches up a package libxlsxwriter has written, for what its 1.1.4 API cannot say:
// the quote-prefix flag of a cell format, number format codes of 128 bytes or more,
// and the 1904 date system.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tandorel::sheet::xlsx {

// Marks a format whose xf must be kept apart from an otherwise equal one; the marker
// (a font character set libxlsxwriter writes as <charset val="1"/>) is removed again.
inline constexpr unsigned char kQuotePrefixCharsetMarker = 1;

struct PackagePatch {
    std::vector<int> quotePrefixXfs;                               // cellXfs indexes
    std::vector<std::pair<std::string, std::string>> formatCodes;  // placeholder -> code
    bool date1904 = false;
    bool empty() const { return quotePrefixXfs.empty() && formatCodes.empty() && !date1904; }
};

// Pure text edits, kept apart for testing.
std::string patchStylesXml(std::string xml, const PackagePatch& patch);
std::string patchWorkbookXml(std::string xml, const PackagePatch& patch);

// Rewrites xl/styles.xml and xl/workbook.xml inside the package. Throws FileError.
void patchPackage(const std::filesystem::path& file, const PackagePatch& patch);

}  // namespace tandorel::sheet::xlsx
