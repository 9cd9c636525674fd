/*
 * Builds the fixture that the 星锐 window tests run on. Each test gets its own Harness and an
 * XrWindow that has already started up. Buttons are pressed by their label, and the test fails at
 * once when a button is missing or does not run. Paths to the preset store folder are built on the
 * harness drive. Log lines are read from the window's run log in memory or from the saved log
 * file, with their stamps cut off by withoutStamp so tests compare only the text.
 */
#include "stocktake_xr/xr_fixture.h"

#include "frame/fs_util.h"
#include "frame/text_file.h"

namespace tandorel::test {

namespace fs = std::filesystem;

std::string withoutStamp(const std::string& line) {
    // Cuts at the first "] ", so "[14:07:09] a] b" gives "a] b". A line without that mark comes
    // back whole.
    const size_t close = line.find("] ");
    return close == std::string::npos ? line : line.substr(close + 2);
}

XrWindowTest::XrWindowTest() {
    window.startUp();
}

void XrWindowTest::press(const std::string& button) {
    const frame::Button* b = window.findButton(button);
    ASSERT_NE(b, nullptr) << "no button " << button;
    ASSERT_TRUE(window.press(b->name)) << "button " << button << " did not run";
}

void XrWindowTest::makeStoreFolder() {
    // The queued No answers the shortcut question that step 1 asks. clear() afterwards empties
    // only the recorded boxes, so later last() checks see boxes from later steps.
    h.dialogs.answer(frame::BoxAnswer::No);  // no shortcut
    press("1");
    ASSERT_TRUE(fs::is_directory(storeFolder()));
    h.dialogs.clear();
}

fs::path XrWindowTest::storeFolder() const {
    return h.drive() / frame::pathFromUtf8("松林店 2024-05-03 盘点");
}

fs::path XrWindowTest::sub(const std::string& relative) const {
    return storeFolder() / frame::pathFromUtf8(relative);
}

std::string XrWindowTest::shownFolder(const std::string& relative) const {
    return frame::displayPath(sub(relative)) + frame::nativeSeparator();
}

std::vector<std::string> XrWindowTest::logTexts(size_t from) {
    std::vector<std::string> out;
    const auto& lines = window.runLog().lines();
    // A `from` at or past the end of the log gives an empty list.
    for (size_t i = from; i < lines.size(); ++i) out.push_back(withoutStamp(lines[i]));
    return out;
}

bool XrWindowTest::logged(const std::string& text) {
    for (const std::string& t : logTexts())
        if (t == text) return true;
    return false;
}

std::vector<std::string> XrWindowTest::savedLogTexts() const {
    const std::string text = frame::readTextFile(logFile());
    // The header of the saved file ends with a line of 50 '=' and CRLF. Only the lines after the
    // first such rule are read.
    const std::string rule = std::string(50, '=') + "\r\n";
    const size_t at = text.find(rule);
    EXPECT_NE(at, std::string::npos) << text;
    std::vector<std::string> out;
    // Lines are split on CRLF. When the text ends with CRLF, start then equals text.size() and no
    // empty last entry is added.
    for (size_t start = at + rule.size(); start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        out.push_back(withoutStamp(text.substr(start, end - start)));
        start = end + 2;
    }
    return out;
}

}  // namespace tandorel::test
