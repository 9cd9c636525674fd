#pragma once
// The print layout the stores walk their shelves with: a merged title row over the
// table, a coloured header row, light-blue odd rows, yellow shortages, thin borders and
// an A4 portrait page one sheet wide with the title and header repeated on every page.
// The first-count review, the recount sheet, the self-check sheet and the 星锐 review
// all print this way and differ only in the details `ReviewLayout` carries.
//
//   ReviewLayout layout;
//   layout.columns = 12;               // A..L
//   layout.lastRow = n + 2;            // title, header, n data rows
//   layout.title = "松林店 2024-05-03 14:07 生成盘点表（初盘）复查表";
//   layout.footerDate = "2024-05-03";
//   layout.widths = {5, 10, 12.3, 15, 22, 5, 8, 8, 8, 8, 12, 22};
//   layout.negativeColumn = 9;         // I
//   formatReviewSheet(ws, layout);

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/step_context.h"
#include "sheet/model.h"

namespace tandorel::edt {

inline constexpr sheet::Rgb kReviewTitleFill = 0xCCCCCC;
inline constexpr sheet::Rgb kReviewHeaderFill = 0xFFA500;
inline constexpr sheet::Rgb kReviewBandFill = 0xADD8E6;
inline constexpr sheet::Rgb kReviewNegativeFill = 0xFFFF00;

// What an even data row (4, 6, ...) looks like once the odd rows are banded.
enum class EvenRows {
    Cleared,  // no fill
    Kept,     // whatever fill the report gave them
};

// What happens to a numeric cell of the marked column that is not below zero.
enum class NonNegatives {
    Cleared,  // loses its fill, band colour included
    Kept,
};

struct ReviewLayout {
    int columns = 12;  // the table spans A to this column
    int lastRow = 2;   // last sheet row of the table (row 1 title, row 2 header)
    std::string title;
    std::optional<double> titleFontSize = 16;
    std::optional<sheet::Rgb> titleFill = kReviewTitleFill;
    // Row 1's height in points; none leaves it to the row-height fitting.
    std::optional<double> titleHeight = 30;
    sheet::Rgb headerFill = kReviewHeaderFill;
    // First row that gets the data font, alignment and wrapping: 2 puts the header in
    // that font too, 3 only the data rows.
    int fontFromRow = 2;
    double fontSize = 12;
    // First row that gets borders: 1 frames the title with the table, 2 leaves it bare,
    // 0 draws none (the caller has).
    int bordersFromRow = 1;
    // Rows whose fill is cleared before the banding (all data rows) or kept.
    bool clearDataFills = false;
    EvenRows evenRows = EvenRows::Cleared;
    int negativeColumn = 9;  // 0: none marked
    NonNegatives nonNegatives = NonNegatives::Cleared;
    std::vector<double> widths;  // character units, from column A on
    // Page footer: left text (e.g. "复查人:") and the date (yyyy-mm-dd) on the right.
    std::string footerSigner = "复查人:";
    std::string footerDate;
    bool printArea = false;  // A1 to the table's last cell
};

// Formats a sheet whose title text, header and data already stand in rows 1, 2 and
// 3..lastRow: merges and styles the title, colours header and rows, marks negative
// values, draws borders, sets widths, fits row heights and sets up the page.
void formatReviewSheet(sheet::Worksheet& ws, const ReviewLayout& layout);

// The page setup alone (footers, A4 portrait one page wide, margins, print titles).
void setReviewPageSetup(sheet::Worksheet& ws, const ReviewLayout& layout);

// The question a review step ends with once its sheet is saved, titled "完成": Yes prints
// the sheet on the default printer, No hands it to the user's spreadsheet program with
// the box "文件已打开，请手动操作。". `log` hears "用户选择立即打印" or `declinedLine`.
// Pages saved as a PDF are printed pages: the log and a box name the file and offer to
// open it. Printing the user stopped (no PDF chosen, preview closed) ends as a No, after
// the log line kPrintSkipped. Returns the answer the step goes on with; a printer or
// program that refuses throws PortError.
inline constexpr std::string_view kPrintSkipped = "未打印：用户取消了打印";
using ReviewLog = std::function<void(std::string_view text)>;
frame::BoxAnswer offerPrinting(frame::StepContext& ctx, const std::filesystem::path& sheetFile,
                               const std::string& question, std::string_view declinedLine,
                               const ReviewLog& log);

}  // namespace tandorel::edt
