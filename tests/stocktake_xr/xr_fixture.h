#pragma once
// A fresh 星锐 stocktaking window on a temporary drive D; exports are written with the
// E店通 tests' xlwt helper and outputs read back by xlrd / openpyxl.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "stocktake_edt/edt_fixture.h"
#include "stocktake_xr/xr_window.h"

namespace tandorel::test {

class XrWindowTest : public ::testing::Test {
protected:
    XrWindowTest();

    void press(const std::string& button);
    // Step 1 for the preset store with the shortcut declined; the folder then exists.
    void makeStoreFolder();

    std::filesystem::path storeFolder() const;  // 松林店 2024-05-03 盘点
    std::filesystem::path sub(const std::string& relative) const;
    std::string shownFolder(const std::string& relative) const;
    std::filesystem::path logFile() const { return sub("处理结果/星锐盘点软件运行日志.txt"); }
    // The log lines from `from` on, without their "[time] " stamps.
    std::vector<std::string> logTexts(size_t from = 0);
    bool logged(const std::string& text);
    // The lines of the saved log file under its header, without their stamps.
    std::vector<std::string> savedLogTexts() const;

    Harness h;
    xr::XrWindow window{h.session};
};

// "[time] text" -> "text".
std::string withoutStamp(const std::string& line);

}  // namespace tandorel::test
