#pragma once
// The item-code lists of the archive window: the distinct codes of the pre-count and
// wholesale sales exports, and the text files they are kept in (one code a line).

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sheet/model.h"

namespace tandorel::archive {

// Distinct codes in order of first occurrence; exact, case-sensitive comparison.
class CodeList {
public:
    // False when the code is already listed.
    bool add(std::string code);
    size_t size() const { return m_codes.size(); }
    bool empty() const { return m_codes.empty(); }
    const std::vector<std::string>& codes() const { return m_codes; }

private:
    std::vector<std::string> m_codes;
    std::unordered_set<std::string> m_seen;
};

enum class CodeSheet {
    PreCount,   // every row from 2 to the last code
    Wholesale,  // the last filled row is the sheet's total line: never read; 合计 skipped
};

struct SheetCodes {
    int lastRow = 1;   // last non-empty cell of column B (1 when there is none)
    size_t added = 0;  // codes new to the list
};

// Adds the codes of column B (trimmed; empty cells and the header text 货号 skipped).
SheetCodes collectCodes(const sheet::Worksheet& ws, CodeSheet kind, CodeList& list);

// One code a line, each ended by CR LF, and one more CR LF.
std::string codeFileText(const CodeList& list);
// Adds the codes of a code file's text: lines trimmed, empty lines skipped.
void addCodeFileText(std::string_view text, CodeList& list);

}  // namespace tandorel::archive
