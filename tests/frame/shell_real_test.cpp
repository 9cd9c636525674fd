#include "frame/shell_real.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "frame/fs_util.h"
#include "support/python.h"

namespace tandorel::frame {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
TEST(RealShell, ShortcutIsADesktopLinkToTheFolder) {
    test::TempDir dir;
    fs::path folder = dir / "松林店 2024-05-03 盘点";
    fs::create_directory(folder);
    Shortcut s;
    s.file = dir / "松林店 2024-05-03 盘点.lnk";
    s.target = folder;
    s.workingDirectory = folder;
    s.description = "松林店 2024-05-03 盘点 - 盘点文件夹";
    RealShell shell;
    shell.createShortcut(s);
    fs::path link = dir / "松林店 2024-05-03 盘点.desktop";
    ASSERT_TRUE(fs::exists(link));
    EXPECT_EQ(RealShell::shortcutFile(s), link) << "what the runner reports is what was written";
    std::ifstream in(link);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Type=Link\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Name=松林店 2024-05-03 盘点\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Comment=松林店 2024-05-03 盘点 - 盘点文件夹\n"), std::string::npos);
    // The address is percent-encoded UTF-8 of the absolute folder path.
    std::string uri = "URL=file://" + pathToUtf8(dir.path()) +
                      "/%E6%9D%BE%E6%9E%97%E5%BA%97%202024-05-03%20%E7%9B%98%E7%82%B9\n";
    EXPECT_NE(text.find(uri), std::string::npos) << text;
    EXPECT_TRUE((fs::status(link).permissions() & fs::perms::owner_exec) != fs::perms::none);

    s.description = "第二次";
    shell.createShortcut(s);
    std::ifstream again(link);
    std::string second((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_NE(second.find("Comment=第二次\n"), std::string::npos) << "an existing one is replaced";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
        << "the folder and one link, no temporary left";
}

TEST(RealShell, ShortcutIntoAMissingFolderFails) {
    test::TempDir dir;
    Shortcut s;
    s.file = dir / "missing" / "a.lnk";
    s.target = dir.path();
    RealShell shell;
    EXPECT_THROW(shell.createShortcut(s), PortError);
    EXPECT_THROW(shell.openFolder(dir / "missing", false), PortError);
}
#endif

}  // namespace
}  // namespace tandorel::frame
