#pragma once
// Shared by the .xlsx tests: openpyxl's view of a file, and packages made by hand.

#include <filesystem>
#include <map>
#include <string>

#include "sheet/model.h"

namespace tandorel::test {

// openpyxl's cached values of every non-empty cell, in the `sheet dump` format
// (see sheet/xlsx/dump.h). Throws std::runtime_error with python's output on failure.
std::string openpyxlDump(const std::filesystem::path& file);

// Our reading of the same. Both listings leave out formulas whose cached result is
// empty text: such a cell stays a (non-blank) text cell for us, as it is in Excel,
// while openpyxl drops it when the file writes the result as an empty <v> (t="str")
// and keeps it when the file writes an inline string.
std::string engineDump(const sheet::Workbook& book);

// A package holding exactly `parts` (name -> content), zipped by python's zipfile.
void writePackage(const std::filesystem::path& file,
                  const std::map<std::string, std::string>& parts);

// The parts of a one-sheet workbook whose worksheet part holds `sheetData` (and
// whatever else is passed in `sheetXml` around it); add or replace parts as needed.
std::map<std::string, std::string> minimalParts(const std::string& sheetBody);

// Runs python with openpyxl on `file`; the script sees the workbook as `wb` and the
// path as `path`, and prints what the test compares.
std::string openpyxlEval(const std::filesystem::path& file, const std::string& body,
                         bool dataOnly = true);

}  // namespace tandorel::test
