/*
 * Writes the review sheets' shared page setup into `ps`, with the caller's date in the footer.
 */
#include "support/review_page_setup.h"

namespace tandorel::test {

void setReviewPageSetup(sheet::PageSetup& ps, const std::string& date) {
    ps.printTitleRows = std::make_pair(1, 2);
    ps.footer = sheet::composeHeaderFooter(
        {R"(&"宋体,常规"复查人:)", kReviewPageFooter, R"(&"宋体,常规"日期:)" + date});
    ps.orientation = sheet::Orientation::Portrait;
    ps.paperSize = 9;
    ps.fitToPage = true;
    // Height 0 leaves the page count down open, so only width is fitted.
    ps.fitWidth = 1;
    ps.fitHeight = 0;
    ps.marginLeft = ps.marginRight = ps.marginTop = 0.2;
    ps.marginBottom = 0.59;
    ps.marginFooter = 0.4;
    ps.centerHorizontally = true;
}

}  // namespace tandorel::test
