/*
 * Tests the text-file helpers. Text converts between UTF-8 and GBK bytes, using GB18030's longer
 * codes for characters outside GBK. `writeTextFile` replaces a file, `appendTextFile` adds to it,
 * and `readTextFile` decodes it back. The bytes are checked raw and against Python's own gbk
 * decoder. Failures throw sheet::FileError, which carries the file path.
 */
#include "frame/text_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "sheet/io.h"
#include "support/python.h"

namespace tandorel::frame {
namespace {

// Reads the bytes untouched, so tests compare what is on disk rather than decoded text.
std::string rawBytes(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(TextFile, EncodesAsGbkWithGb18030BeyondIt) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {"ascii unchanged", "abc 123", "abc 123"},
        {"GBK ideographs", "门店", "\xC3\xC5\xB5\xEA"},
        {"full-width colon", "：", "\xA3\xBA"},
        {"euro sign outside GBK's two-byte table", "€", "\xA2\xE3"},
        {"emoji takes four bytes", "😀", "\x94\x39\xFC\x36"},
    };
    // Each case must convert both ways, so encoding and decoding round-trip.
    for (const auto& c : cases) {
        EXPECT_EQ(toGb18030(c.utf8), c.bytes) << c.name;
        EXPECT_EQ(fromGb18030(c.bytes), c.utf8) << c.name;
    }
}

TEST(TextFile, WritesAppendsAndReadsBack) {
    test::TempDir dir;
    auto f = dir / "日志.txt";
    // `joinLines` ends each line with CRLF, as the read-back below shows.
    writeTextFile(f, joinLines({"门店名称: 松林店"}));
    appendTextFile(f, "[2024-05-03 14:07:09] 程序初始化完成\r\n");
    EXPECT_EQ(rawBytes(f),
              "\xC3\xC5\xB5\xEA\xC3\xFB\xB3\xC6: \xCB\xC9\xC1\xD6\xB5\xEA\r\n"
              "[2024-05-03 14:07:09] \xB3\xCC\xD0\xF2\xB3\xF5\xCA\xBC\xBB\xAF\xCD\xEA\xB3\xC9\r\n");
    EXPECT_EQ(readTextFile(f), "门店名称: 松林店\r\n[2024-05-03 14:07:09] 程序初始化完成\r\n");
    // A second write truncates; only "x" remains.
    writeTextFile(f, "x");
    EXPECT_EQ(rawBytes(f), "x") << "writing replaces the file";
}

TEST(TextFile, PythonReadsOurFileAsGbk) {
    test::TempDir dir;
    auto f = dir / "a.txt";
    writeTextFile(f, joinLines({"盘点差异", "石桥店 2024-05-03 盘点"}));
    // The script exits non-zero if decoding fails or the text differs; its output carries the repr
    // for the failure message.
    auto r = test::runPython(
        "import sys\n"
        "t = open(sys.argv[1], 'rb').read().decode('gbk')\n"
        "assert t == '盘点差异\\r\\n石桥店 2024-05-03 盘点\\r\\n', repr(t)\n"
        "print('ok')\n",
        {f.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

// Writing into a folder that does not exist must throw FileError naming that path, and reading the
// same path must throw too.
TEST(TextFile, FailuresNameTheFile) {
    test::TempDir dir;
    auto missing = dir / "no such folder" / "a.txt";
    try {
        writeTextFile(missing, "x");
        FAIL() << "writing into a missing folder succeeded";
    } catch (const sheet::FileError& e) {
        EXPECT_EQ(e.file(), missing);
        EXPECT_NE(e.reason().find("无法写入文件"), std::string::npos) << e.reason();
    }
    EXPECT_THROW(readTextFile(missing), sheet::FileError);
}

}  // namespace
}  // namespace tandorel::frame
