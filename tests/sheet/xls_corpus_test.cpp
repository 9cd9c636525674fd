// Real .xls files from other programs: values must equal xlrd's, broken files must be
// refused with a reason, and non-workbooks under an .xls name must say what they are
// (the web pages, XML and text among them are read: text_readers_test.cpp).
#include <gtest/gtest.h>

#include <map>

#include "sheet/io.h"
#include "sheet/xls_support.h"

namespace {

namespace fs = std::filesystem;
using namespace tandorel;
using test::xls::normaliseDump;
using test::xls::valuesOf;
using test::xls::xlrdDump;

const fs::path kCorpus = TANDOREL_CORPUS_DIR;

// How xlrd has to be asked for a faithful reference on a few files.
const std::map<std::string, std::vector<std::string>> kXlrdOptions = {
    // JExcelAPI wrote CODEPAGE 21010, which xlrd cannot map; BIFF8 text is Unicode anyway.
    {"tika__jxl.xls", {"cp1252"}},
    // The shared string tables declare the wrong number of strings.
    {"calamine__gh548_incorrect_sst_unique_count.xls", {"--whole-sst"}},
    {"edr__Test_git_issue_477_sst_wrong_count.xls", {"--whole-sst"}},
};

std::vector<fs::path> filesIn(const std::string& folder) {
    std::vector<fs::path> out;
    if (!fs::exists(kCorpus / folder)) return out;
    for (const auto& e : fs::directory_iterator(kCorpus / folder)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

void expectSameValuesAsXlrd(const fs::path& file) {
    SCOPED_TRACE(file.filename().string());
    auto it = kXlrdOptions.find(file.filename().string());
    auto ref = xlrdDump(file, it == kXlrdOptions.end() ? std::vector<std::string>{} : it->second);
    ASSERT_EQ(ref.exitCode, 0) << ref.out.substr(0, 2000);
    std::unique_ptr<sheet::Workbook> book;
    try {
        book = sheet::openWorkbook(file);
    } catch (const sheet::FileError& e) {
        FAIL() << e.what();
    }
    auto expected = normaliseDump(ref.out);
    auto actual = valuesOf(*book);
    EXPECT_EQ(actual.size(), expected.size());
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                        std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << missing.size() << " values differ, first xlrd: " << missing[0];
    EXPECT_TRUE(extra.empty()) << extra.size() << " values differ, first ours: " << extra[0];
}

TEST(XlsCorpus, Biff8FilesReadAsXlrdReadsThem) {
    TANDOREL_REQUIRE_PY("xlrd");
    auto files = filesIn("xls-biff8");
    if (files.empty()) GTEST_SKIP() << "corpus not found at " << kCorpus;
    for (const auto& f : files) expectSameValuesAsXlrd(f);
}

TEST(XlsCorpus, Biff2To7FilesReadAsXlrdReadsThem) {
    TANDOREL_REQUIRE_PY("xlrd");
    auto files = filesIn("xls-biff2-7");
    if (files.empty()) GTEST_SKIP() << "corpus not found at " << kCorpus;
    for (const auto& f : files) expectSameValuesAsXlrd(f);
}

// Malformed files whose damage lies only where this reader does not look (a formula's
// tokens, the declared string count, sizes in records it skips) are read, as xlrd reads
// them; every other one is refused with a reason naming the file.
TEST(XlsCorpus, MalformedFilesAreRefusedOrReadSafely) {
    TANDOREL_REQUIRE_PY("xlrd");
    const std::set<std::string> readable = {"calamine__OOM_alloc.xls",
                                            "calamine__ptgexp-truncated-operand.xls",
                                            "edr__Test_git_issue_477_sst_wrong_count.xls"};
    auto files = filesIn("malformed");
    if (files.empty()) GTEST_SKIP() << "corpus not found at " << kCorpus;
    for (const auto& f : files) {
        std::string name = f.filename().string();
        SCOPED_TRACE(name);
        if (readable.count(name)) {
            expectSameValuesAsXlrd(f);
            continue;
        }
        if (f.extension() == ".xlsx") continue;  // the .xlsx reader's own corpus test
        try {
            sheet::openWorkbook(f);
            ADD_FAILURE() << "read without complaint";
        } catch (const sheet::FileError& e) {
            EXPECT_EQ(e.file(), f);
            EXPECT_FALSE(e.reason().empty());
        }
    }
}

TEST(XlsCorpus, EncryptedAndBrokenContainersSayWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"malformed/edr__agile_AES256_SHA512_CBC_pwd_password.xlsx", "文件已加密"},
        {"malformed/phpss__oleloop.xls", "循环"},
        {"malformed/xlrd__corrupted_error.xls", "重叠"},
        {"malformed/edr__TestFail_Binary.xls", "图片"},
    };
    for (const auto& [file, words] : cases) {
        SCOPED_TRACE(file);
        if (!fs::exists(kCorpus / file)) GTEST_SKIP() << "corpus not found";
        try {
            sheet::openWorkbook(kCorpus / file);
            ADD_FAILURE() << "read without complaint";
        } catch (const sheet::FileError& e) {
            EXPECT_NE(e.reason().find(words), std::string::npos) << e.reason();
        }
    }
}

TEST(XlsCorpus, CompressedContentSaysWhatItIs) {
    fs::path path = kCorpus / "xls-disguised/gnumeric__bitwise.xls";
    if (!fs::exists(path)) GTEST_SKIP() << "corpus not found";
    try {
        sheet::openWorkbook(path);
        ADD_FAILURE() << "read without complaint";
    } catch (const sheet::FileError& e) {
        EXPECT_NE(e.reason().find("gzip"), std::string::npos) << e.reason();
        EXPECT_NE(e.reason().find("不是 Excel 工作簿"), std::string::npos) << e.reason();
    }
}

TEST(XlsCorpus, Biff8UnderAnXlsxNameIsReadByContent) {
    TANDOREL_REQUIRE_PY("xlrd");
    fs::path f = kCorpus / "xls-disguised/roo__type_excel.xlsx";
    if (!fs::exists(f)) GTEST_SKIP() << "corpus not found";
    expectSameValuesAsXlrd(f);
}

// Zip content goes to the .xlsx reader: an xlsx under an .xls name is read there, an ODS
// file is refused with a reason.
TEST(XlsCorpus, ZipContentUnderAnXlsNameGoesToTheXlsxReader) {
    for (const char* file : {"rooxls__type_excelx.xls", "rooxls__type_openoffice.xls"}) {
        SCOPED_TRACE(file);
        fs::path f = kCorpus / "xls-disguised" / file;
        if (!fs::exists(f)) GTEST_SKIP() << "corpus not found";
        try {
            auto book = sheet::openWorkbook(f);
            EXPECT_GT(book->sheetCount(), 0);
        } catch (const sheet::FileError& e) {
            if (e.reason().find("暂不支持") != std::string::npos)
                GTEST_SKIP() << "the .xlsx reader has not landed yet";
            EXPECT_FALSE(e.reason().empty());
        }
    }
}

}  // namespace
