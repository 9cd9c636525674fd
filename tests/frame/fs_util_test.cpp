/*
 * Exercises the fs_util helpers against fixed expectations: comparing names with letter case
 * ignored by upper-casing and by code unit, matching Windows-style wildcards, listing a folder by
 * entry kind and pattern in that comparison's order, creating folders one level at a time, copying
 * with overwrite, removing trees, and building display paths with the native separator. Each test
 * builds its files in a test::TempDir, so listings and removals see only what the test made.
 */
#include "frame/fs_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "support/ordinary_user.h"
#include "support/python.h"

namespace tandorel::frame {
namespace {

namespace fs = std::filesystem;

// Reduces listed paths to their UTF-8 file names, so a whole listing can be compared with one
// vector of strings.
std::vector<std::string> names(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(pathToUtf8(p.filename()));
    return out;
}

// Creates or truncates f with one byte of content; the temporary stream flushes and closes at the
// end of the statement.
void touch(const fs::path& f) {
    std::ofstream(f) << "x";
}

TEST(FsUtil, ComparesNamesAsNtfsOrdersThem) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"a.xls", "B.xls", -1},  // letter case ignored...
        {"ABC", "abc", 0},
        {"a", "_", -1},           // ...by upper-casing: 'A' (41) sorts before '_' (5F)
        {"10.xls", "9.xls", -1},  // ordinal, not numeric
        {"z", "中", -1},          // code units: 'Z' before U+4E2D
        {"中", "😀", -1},          // a surrogate pair (D83D) sorts after U+4E2D
        {"ä", "Ä", 0},
        {"ab", "abc", -1},
    };
    // Each pair is checked both ways, so compareNames must be antisymmetric: "a.xls" against
    // "B.xls" gives -1, and swapped it must give 1.
    for (const auto& c : cases) {
        EXPECT_EQ(compareNames(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(compareNames(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(FsUtil, WildcardsMatchAsWindowsDoes) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"预盘单1.xls", "*.xls", true},
        {"预盘单1.XLS", "*.xls", true},
        {"预盘单1.xlsx", "*.xls", false},
        {"库存盘点单明细(3).xls", "库存盘点单明细*.xls", true},
        {"盘点差异.xls", "盘点差异*.xls", true},
        {"盘点差异.xls", "盘点差异?.xls", false},
        {"盘点差异1.xls", "盘点差异?.xls", true},
        {"a.b.xls", "*.xls", true},
        {"anything", "*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcardMatch(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(FsUtil, ListsInOneOrderWhateverTheCreationOrder) {
    test::TempDir dir;
    std::vector<std::string> files = {"中.xls", "b.xls",  "_c.xls", "A.xls",
                                      "9.xls",  "10.xls", "a.xlsx"};
    // A fixed seed gives a creation order that differs from the expected order yet is the same on
    // every run.
    std::shuffle(files.begin(), files.end(), std::mt19937(7));
    for (const auto& f : files) touch(dir.path() / pathFromUtf8(f));
    // A folder whose name matches the pattern must stay out of the Files listing and is the only
    // entry in the Folders listing.
    fs::create_directory(dir / "sub.xls");

    // "a.xlsx" fails the pattern; the rest follow compareNames: "10.xls" before "9.xls" (ordinal),
    // "A.xls" before "b.xls" (case ignored), "_c.xls" after letters, CJK last.
    EXPECT_EQ(names(listFolder(dir.path(), EntryKind::Files, "*.xls")),
              (std::vector<std::string>{"10.xls", "9.xls", "A.xls", "b.xls", "_c.xls", "中.xls"}));
    EXPECT_EQ(names(listFolder(dir.path(), EntryKind::Folders)),
              (std::vector<std::string>{"sub.xls"}));
    // A missing folder must throw rather than give an empty list.
    EXPECT_THROW(listFolder(dir / "missing", EntryKind::Files), std::exception);
}

TEST(FsUtil, CreatesCopiesAndRemovesTrees) {
    test::TempDir dir;
    fs::path top = dir / "松林店 2024-05-03 盘点";
    EXPECT_TRUE(createFolder(top));
    EXPECT_FALSE(createFolder(top)) << "an existing folder is not an error";
    EXPECT_THROW(createFolder(dir / "a" / "b"), std::exception) << "one level only";

    fs::path inner = top / u8"处理结果";
    createFolder(inner);
    touch(inner / "x.txt");
    // The second copy meets an existing target with different content; reading one word is enough,
    // since touch wrote a single "x".
    copyFile(inner / "x.txt", top / "y.txt");
    std::ofstream(top / "y.txt") << "changed";
    copyFile(inner / "x.txt", top / "y.txt");
    std::ifstream in(top / "y.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "x") << "copy replaces the target";

    removeTree(top);
    EXPECT_FALSE(fs::exists(top));
}

// A folder the user may not write to would stop a plain recursive removal half-way.
TEST(FsUtil, RemovesTreesWithReadOnlyFolders) {
    test::TempDir dir;
    // The lambda returns a description of what went wrong, or an empty string when the tree was
    // removed.
    std::string failure = test::runAsOrdinaryUser(dir.path(), [&]() -> std::string {
        fs::path top = dir / "松林店 2024-05-03 盘点";
        fs::path inner = top / u8"处理结果";
        createFolder(top);
        createFolder(inner);
        touch(inner / "x.txt");
        // The file becomes owner-read-only, and its folder loses write permission, so a plain
        // removal cannot unlink anything inside it.
        fs::permissions(inner / "x.txt", fs::perms::owner_read, fs::perm_options::replace);
        fs::permissions(inner, fs::perms::owner_read | fs::perms::owner_exec,
                        fs::perm_options::replace);
        std::error_code ec;
        // If the file can be removed anyway, or removal fails without an error code, this account
        // ignores the permissions, and the case reports that instead of passing.
        if (fs::remove(inner / "x.txt", ec) || !ec)
            return "the read-only folder let its file be removed: the case proves nothing";
        removeTree(top);
        return fs::exists(top) ? "the tree is still there" : "";
    });
    EXPECT_EQ(failure, "");
}

TEST(FsUtil, DisplayPathUsesTheNativeSeparator) {
    // Parts built by pathFromUtf8 and by a u8 literal must come out the same in displayPath.
    fs::path p = pathFromUtf8("D") / pathFromUtf8("松林店 2024-05-03 盘点") / u8"系统导出";
    EXPECT_EQ(displayPath(p), std::string("D") + nativeSeparator() + "松林店 2024-05-03 盘点" +
                                  nativeSeparator() + "系统导出");
}

}  // namespace
}  // namespace tandorel::frame
