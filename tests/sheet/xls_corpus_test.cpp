// Real .xls files from other programs: values must equal xlrd's, broken files must be
// refused with a reason, and non-workbooks under an .xls name must say what they are
// (the web pages, XML and text among them are read: text_readers_test.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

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

// Names of the files in a corpus folder, as "folder/name", sorted. An absent folder gives
// none; CorpusIsThere turns that into a failure instead of a silently empty suite.
std::vector<std::string> filesIn(const std::string& folder, bool (*keep)(const fs::path&)) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(kCorpus / folder, ec))
        if (keep(e.path())) out.push_back(folder + "/" + e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool anyFile(const fs::path&) {
    return true;
}

bool hasZipMagic(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    return magic[0] == 'P' && magic[1] == 'K';
}

// The .xlsx reader's corpus test covers zip content; this one the rest.
bool notZipContent(const fs::path& p) {
    return p.extension() != ".xlsx" && !hasZipMagic(p);
}

// The file's name without its folder, which the instantiation already names.
std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string n;
    for (char c : info.param.substr(info.param.find('/') + 1))
        n.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return n;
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

// Every corpus test below runs over these folders; without them the suites would be empty
// and pass, so a missing corpus is a failure.
TEST(XlsCorpus, CorpusIsThere) {
    for (const char* folder : {"xls-biff8", "xls-biff2-7", "xls-disguised", "malformed", "xlsx"}) {
        EXPECT_FALSE(filesIn(folder, anyFile).empty()) << "no files in " << (kCorpus / folder);
    }
}

class XlsCorpusFile : public ::testing::TestWithParam<std::string> {};

TEST_P(XlsCorpusFile, ReadsAsXlrdReadsIt) {
    TANDOREL_REQUIRE_PY("xlrd");
    expectSameValuesAsXlrd(kCorpus / GetParam());
}

INSTANTIATE_TEST_SUITE_P(Biff8, XlsCorpusFile, ::testing::ValuesIn(filesIn("xls-biff8", anyFile)),
                         testName);
INSTANTIATE_TEST_SUITE_P(Biff2To7, XlsCorpusFile,
                         ::testing::ValuesIn(filesIn("xls-biff2-7", anyFile)), testName);

// Malformed files whose damage lies only where this reader does not look (a formula's
// tokens, the declared string count, sizes in records it skips) are read, as xlrd reads
// them; every other one is refused with a reason naming the file.
const std::set<std::string> kReadableMalformed = {
    "malformed/calamine__OOM_alloc.xls", "malformed/calamine__ptgexp-truncated-operand.xls",
    "malformed/edr__Test_git_issue_477_sst_wrong_count.xls"};

class XlsMalformed : public ::testing::TestWithParam<std::string> {};

TEST_P(XlsMalformed, ReadAsXlrdOrRefusedWithReason) {
    const fs::path file = kCorpus / GetParam();
    if (kReadableMalformed.count(GetParam())) {
        TANDOREL_REQUIRE_PY("xlrd");
        expectSameValuesAsXlrd(file);
        return;
    }
    try {
        sheet::openWorkbook(file);
        ADD_FAILURE() << "read without complaint";
    } catch (const sheet::FileError& e) {
        EXPECT_EQ(e.file(), file);
        EXPECT_FALSE(e.reason().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, XlsMalformed,
                         ::testing::ValuesIn(filesIn("malformed", notZipContent)), testName);

TEST(XlsCorpus, ReadableMalformedFilesAreInTheCorpus) {
    for (const std::string& name : kReadableMalformed)
        EXPECT_TRUE(fs::is_regular_file(kCorpus / name)) << name;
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
    expectSameValuesAsXlrd(kCorpus / "xls-disguised/roo__type_excel.xlsx");
}

}  // namespace
