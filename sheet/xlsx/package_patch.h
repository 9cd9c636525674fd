#pragma once
// Touches up a package libxlsxwriter has written, for what its 1.1.4 API cannot say:
// the quote-prefix flag of a cell format, number format codes of 128 bytes or more,
// the 1904 date system, header or footer texts it would refuse (a literal "&&G"),
// merged ranges (its merge call fills every cell of the area, whatever its size), and
// the rows and cells we write ourselves.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sheet/xlsx/sheet_data_writer.h"

namespace tandorel::sheet::xlsx {

// Marks a format whose xf must be kept apart from an otherwise equal one; the marker
// (a font character set libxlsxwriter writes as <charset val="1"/>) is removed again.
inline constexpr unsigned char kQuotePrefixCharsetMarker = 1;

struct PackagePatch {
    std::vector<int> quotePrefixXfs;                               // cellXfs indexes
    std::vector<std::pair<std::string, std::string>> formatCodes;  // placeholder -> code
    bool date1904 = false;
    // part -> (placeholder, text): element texts written as a placeholder.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> texts;
    // worksheet part -> its merged ranges as references ("A1:J1").
    std::map<std::string, std::vector<std::string>> merges;
    // worksheet part -> its rows and cells, for a part written without them.
    std::map<std::string, SheetData> sheetData;
    bool empty() const {
        return quotePrefixXfs.empty() && formatCodes.empty() && !date1904 && texts.empty() &&
               merges.empty() && sheetData.empty();
    }
};

// A path as libxlsxwriter and libzip take it: UTF-8 on every platform (both convert it
// to the wide form on Windows).
std::string utf8Path(const std::filesystem::path& p);

// Pure text edits, kept apart for testing.
std::string patchStylesXml(std::string xml, const PackagePatch& patch);
std::string patchWorkbookXml(std::string xml, const PackagePatch& patch);
std::string patchTexts(std::string xml,
                       const std::vector<std::pair<std::string, std::string>>& texts);
// Puts rows and cells into a worksheet part written without them: its "<sheetData/>"
// and the reference of its <dimension>. Throws std::logic_error when the part has no
// such elements.
std::string patchSheetData(const std::string& xml, const SheetData& data);
// Puts <mergeCells> right after <sheetData>, where the schema wants it before anything
// libxlsxwriter writes next. Throws std::logic_error when the part has no sheetData.
std::string patchMergeCells(std::string xml, const std::vector<std::string>& refs);

// True when the package opens, its directory agrees with its entries and every XML part
// reads to its end and closes its root element. libxlsxwriter reports success for a
// package whose parts a full disk cut short; this finds them.
bool packageComplete(const std::filesystem::path& file);

// Rewrites the parts concerned inside the package. Throws FileError.
void patchPackage(const std::filesystem::path& file, PackagePatch patch);

}  // namespace tandorel::sheet::xlsx
