// Shortcut files read back by liblnk's lnkinfo, an independent parser of the format.

#include "frame/shell_lnk.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "edt_fixture.h"
#include "frame/fs_util.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

TEST(ShellLink, FolderShortcutReadByLnkinfo) {
    ASSERT_TRUE(fs::exists("/usr/bin/lnkinfo"))
        << "lnkinfo is missing (liblnk-utils, which scripts/bootstrap.sh installs)";
    TempDir dir;
    frame::Shortcut s;
    s.file = dir / "link.lnk";
    s.target = frame::pathFromUtf8("D:\\松林店 2024-05-03 盘点");
    s.workingDirectory = s.target;
    s.description = "松林店 2024-05-03 盘点 - 盘点文件夹";
    s.icon = "shell32.dll,4";
    s.windowStyle = 1;
    frame::writeShellLink(s);
    s.description = "第二次";  // an existing shortcut is replaced
    frame::writeShellLink(s);

    const std::string info = run("/usr/bin/lnkinfo '" + s.file.string() + "' 2>&1");
    for (const char* expected :
         {"Local path\t\t\t: D:\\松林店 2024-05-03 盘点\n",
          "Working directory\t\t: D:\\松林店 2024-05-03 盘点\n", "Description\t\t\t: 第二次\n",
          "Icon location\t\t\t: shell32.dll\n", "Icon index\t\t\t: 4\n",
          "Is directory (FILE_ATTRIBUTE_DIRECTORY)"})
        EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;

    // lnkinfo does not show the window style; read the header field where the format puts it.
    const PyResult show = runPython(
        "import struct,sys\nd=open(sys.argv[1],'rb').read()\n"
        "print(struct.unpack_from('<I',d,56)[0], struct.unpack_from('<I',d,60)[0])\n",
        {s.file.string()});
    EXPECT_EQ(show.out, "4 1\n");
    EXPECT_FALSE(fs::exists(dir / "link.lnk.tmp"));
}

}  // namespace
}  // namespace tandorel::test
