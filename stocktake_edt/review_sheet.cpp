/*
 * Lays out a review sheet for printing and ends a review step with the print question.
 * formatReviewSheet styles the title, header and data rows in a fixed order, each later step
 * laying its colours over the earlier ones, and then calls setReviewPageSetup. offerPrinting works
 * only through the context's dialogs, printer and shell.
 */
#include "stocktake_edt/review_sheet.h"

#include <algorithm>

#include "frame/print_outcome.h"
#include "sheet/ops.h"
#include "sheet/values.h"

namespace tandorel::edt {

using sheet::Range;

namespace {

constexpr int kTitleRow = 1;
constexpr int kHeaderRow = 2;
constexpr int kFirstDataRow = 3;

void centre(sheet::Style& s) {
    s.hAlign = sheet::HAlign::Center;
    s.vAlign = sheet::VAlign::Center;
}

}  // namespace

void setReviewPageSetup(sheet::Worksheet& ws, const ReviewLayout& layout) {
    sheet::PageSetup& ps = ws.pageSetup;
    ps.printTitleRows = std::make_pair(kTitleRow, kHeaderRow);
    // The footer has three parts, left to right: the signer, the page number and page count (&P,
    // &N), and the date. Font codes switch between 宋体 and Arial inside each part.
    ps.footer = sheet::composeHeaderFooter(
        {R"(&"宋体,常规")" + layout.footerSigner,
         R"(&"宋体,常规"第&"Arial,常规" &P &"宋体,常规"页共&"Arial,常规"&N&"宋体,常规"页)",
         R"(&"宋体,常规"日期:)" + layout.footerDate});
    ps.orientation = sheet::Orientation::Portrait;
    ps.paperSize = 9;  // A4
    ps.fitToPage = true;
    ps.fitWidth = 1;
    ps.fitHeight = 0;  // as many pages tall as the rows need
    ps.marginLeft = 0.2;
    ps.marginRight = 0.2;
    ps.marginTop = 0.2;
    ps.marginBottom = 0.59;
    ps.marginFooter = 0.4;
    ps.centerHorizontally = true;
    // The floor of row 2 keeps the title and header in the print area when the table has no data
    // rows.
    if (layout.printArea)
        ps.printArea = Range{kTitleRow, 1, std::max(layout.lastRow, kHeaderRow), layout.columns};
}

void formatReviewSheet(sheet::Worksheet& ws, const ReviewLayout& layout) {
    const int cols = layout.columns;
    const int last = layout.lastRow;

    const Range title{kTitleRow, 1, kTitleRow, cols};
    sheet::mergeCells(ws, title);
    sheet::editStyle(ws, title, [&](sheet::Style& s) {
        centre(s);
        s.font.bold = true;
        if (layout.titleFontSize) s.font.size = *layout.titleFontSize;
        if (layout.titleFill) s.fill = sheet::Fill::solidColor(*layout.titleFill);
    });

    // Fonts and centring go on before the header styling, so the header's bold text and fill are
    // laid over them.
    if (last >= layout.fontFromRow) {
        sheet::editStyle(ws, {layout.fontFromRow, 1, last, cols}, [&](sheet::Style& s) {
            s.font.name = "宋体";
            s.font.size = layout.fontSize;
            centre(s);
            s.wrap = true;
        });
    }
    sheet::editStyle(ws, {kHeaderRow, 1, kHeaderRow, cols}, [&](sheet::Style& s) {
        s.fill = sheet::Fill::solidColor(layout.headerFill);
        s.font.bold = true;
        centre(s);
    });

    if (last >= kFirstDataRow) {
        // An empty Fill removes the fill, so the report's own colours are gone before the banding
        // starts.
        if (layout.clearDataFills) sheet::setFill(ws, {kFirstDataRow, 1, last, cols}, {});
        const sheet::Fill band = sheet::Fill::solidColor(kReviewBandFill);
        for (int r = kFirstDataRow; r <= last; ++r) {
            // Odd sheet rows are banded, so the first data row (3) always is. For data rows 3..6,
            // rows 3 and 5 get the band, and 4 and 6 are cleared or kept as evenRows says.
            if (r % 2 == 1)
                sheet::setFill(ws, {r, 1, r, cols}, band);
            else if (layout.evenRows == EvenRows::Cleared)
                sheet::setFill(ws, {r, 1, r, cols}, {});
        }
        // Runs after the banding, so yellow replaces the band colour on a shortage. A zero counts
        // as non-negative.
        if (layout.negativeColumn > 0) {
            const int c = layout.negativeColumn;
            const sheet::Fill yellow = sheet::Fill::solidColor(kReviewNegativeFill);
            for (int r = kFirstDataRow; r <= last; ++r) {
                const std::optional<double> v = sheet::numericValue(ws.value(r, c));
                if (!v) continue;  // text keeps its row's colour
                if (*v < 0)
                    sheet::setFill(ws, {r, c, r, c}, yellow);
                else if (layout.nonNegatives == NonNegatives::Cleared)
                    sheet::setFill(ws, {r, c, r, c}, {});
            }
        }
    }

    if (layout.bordersFromRow > 0 && last >= layout.bordersFromRow) {
        sheet::setBorders(ws, {layout.bordersFromRow, 1, last, cols},
                          {sheet::BorderStyle::Thin, sheet::kAutoColor}, sheet::kAllBorders);
    }

    // Each listed width sets its column counting from A, whether or not that column lies within
    // `columns`.
    for (size_t i = 0; i < layout.widths.size(); ++i)
        ws.setColumnWidth(static_cast<int>(i) + 1, layout.widths[i]);

    // Row 1 is set after rows 2..last are fitted, so the fitting cannot change the fixed title
    // height. With no height given, row 1 is fitted too.
    if (layout.titleHeight) {
        if (last >= kHeaderRow) sheet::autoFitRows(ws, kHeaderRow, last);
        ws.setRowHeight(kTitleRow, *layout.titleHeight);
    } else {
        sheet::autoFitRows(ws, kTitleRow, std::max(last, kTitleRow));
    }
    setReviewPageSetup(ws, layout);
}

frame::BoxAnswer offerPrinting(frame::StepContext& ctx, const std::filesystem::path& sheetFile,
                               const std::string& question, std::string_view declinedLine,
                               const ReviewLog& log) {
    frame::BoxAnswer answer = ctx.dialogs.ask(question, "完成");
    if (answer == frame::BoxAnswer::Yes) {
        const frame::PrintOutcome outcome = ctx.printer.printWorkbook(sheetFile);
        // Printed and SavedAsPdf return Yes at once. Skipped turns the answer into No and falls
        // through to the path a No takes.
        switch (outcome.kind) {
            case frame::PrintOutcome::Kind::Printed:
                log("用户选择立即打印");
                ctx.dialogs.info("打印任务已发送！", "打印");
                return answer;
            case frame::PrintOutcome::Kind::SavedAsPdf:
                log("用户选择立即打印");
                log(frame::savedPdfText(outcome.pdf));
                frame::offerSavedPdf(ctx.dialogs, ctx.shell, outcome.pdf, "打印");
                return answer;
            case frame::PrintOutcome::Kind::Skipped:
                // Nothing printed, but the sheet is saved: the user goes on with it as
                // after a No.
                log(kPrintSkipped);
                answer = frame::BoxAnswer::No;
                break;
        }
    }
    // The user goes on with the sheet in their spreadsheet program.
    ctx.shell.openFile(sheetFile);
    log(declinedLine);
    ctx.dialogs.info("文件已打开，请手动操作。", "完成");
    return answer;
}

}  // namespace tandorel::edt
