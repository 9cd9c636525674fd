// Step 5 of the 星锐 window packs as the E店通 step 7 does, without a log line.

#include <gtest/gtest.h>

#include <fstream>

#include "frame/fs_util.h"
#include "stocktake_xr/xr_window.h"
#include "support/harness.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;

void writeFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    // The temporary stream writes the bytes and closes at the end of the statement. Missing parent
    // folders are made first.
    std::ofstream(file, std::ios::binary) << bytes;
}

// The 星锐 window packs the same way and logs nothing of it.
TEST(XrPack, SameArchiveWithoutLogLines) {
    Harness h;
    xr::XrWindow window(h.session);
    window.startUp();
    const frame::Button* pack = window.findButton("5");
    ASSERT_NE(pack, nullptr);

    // No store state is set yet, so step 5 refuses and asks for step 1 to run first.
    window.press(pack->name);
    EXPECT_EQ(h.dialogs.last().text, "请先执行第一步生成盘点文件夹！");

    const fs::path folder = h.drive() / frame::pathFromUtf8("松林店 2024-05-03 盘点");
    writeFile(folder / frame::pathFromUtf8("处理结果/预盘单仓库总和/预盘单仓库总和.xls"), "s");
    // Filling the Xr store state by hand makes the window act as if step 1 had run, without
    // pressing it.
    frame::StoreState& store = h.session.store(frame::WindowKind::Xr);
    store.folderPath = folder;
    store.folderName = "松林店 2024-05-03 盘点";
    store.storeName = "松林店";

    const size_t lines = window.runLog().lines().size();
    // The first press meets a cancelled input box and packs nothing. The second press gets a
    // destination folder, and its one question box is answered No.
    h.dialogs.answerInput(std::nullopt);
    window.press(pack->name);
    h.dialogs.answerInput(frame::displayPath(h.drive() / "out") + frame::nativeSeparator());
    h.dialogs.answer(BoxAnswer::No);
    window.press(pack->name);
    // The run log keeps the same number of lines across both presses, so packing wrote no log
    // line.
    EXPECT_EQ(window.runLog().lines().size(), lines);
    const fs::path archive = h.drive() / "out" / frame::pathFromUtf8("松林店 2024-05-03 盘点.zip");
    EXPECT_TRUE(fs::is_regular_file(archive));
    EXPECT_EQ(window.status().text(), "打包完成：" + frame::displayPath(archive));
    // Every scripted answer and input was used, so each expected box did appear.
    EXPECT_TRUE(h.dialogs.scriptUsedUp());
}

}  // namespace
}  // namespace tandorel::test
