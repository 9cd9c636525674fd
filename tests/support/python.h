#pragma once
// Runs the independent checkers (xlrd, xlwt, openpyxl) that tests compare our engine with.

#include <filesystem>
#include <string>
#include <vector>

namespace tandorel::test {

struct PyResult {
    int exitCode = -1;
    std::string out;  // stdout and stderr together
};

// Debian's interpreter: the one with python3-xlrd/xlwt/openpyxl.
inline constexpr const char* kPython = "/usr/bin/python3";

// Runs `script` (python source) with the given arguments.
PyResult runPython(const std::string& script, const std::vector<std::string>& args = {});
// A JSON string literal of UTF-8 text, for handing fixtures to python scripts.
std::string jsonQuote(const std::string& s);

// Runs a checker script with `file` as its first argument; fails the test on a non-zero
// exit and returns the output.
std::string check(const std::string& script, const std::filesystem::path& file);

// Whole file contents, for "the file never changes" and byte-exact checks.
std::string fileBytes(const std::filesystem::path& file);

// Runs a shell command; its output is stdout and stderr together (add 2>&1 to the command).
PyResult runCommand(const std::string& cmd);
// True when /usr/bin/python3 can import the module.
bool havePythonModule(const std::string& module);
// LibreOffice, the one checker the bootstrap leaves out (the README says why).
bool haveSoffice();
// "soffice ... --headless" with a user profile of its own under `profile`, so parallel runs
// do not wait on one another's profile lock; the caller appends the conversion.
std::string sofficeHeadless(const std::filesystem::path& profile);

// A fresh folder under the system temp dir, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    // `name` is UTF-8 (a narrow string would be read in the system's code page on Windows).
    std::filesystem::path operator/(const std::string& name) const {
        return m_path / std::u8string(name.begin(), name.end());
    }

private:
    std::filesystem::path m_path;
};

}  // namespace tandorel::test

// Use at the top of a test that checks with LibreOffice: the only check that skips, since
// the README names LibreOffice optional and the bootstrap does not install it.
#define TANDOREL_SKIP_WITHOUT_SOFFICE()                                               \
    do {                                                                              \
        if (!::tandorel::test::haveSoffice())                                         \
            GTEST_SKIP() << "soffice (LibreOffice) is not installed; optional check"; \
    } while (0)

// Use at the top of a test that needs a python module. The bootstrap installs every module
// the tests use, so a missing one is a broken machine: the test fails instead of skipping,
// or a broken install would quietly turn the independent checks off.
#define TANDOREL_REQUIRE_PY(module)                                       \
    do {                                                                  \
        if (!::tandorel::test::havePythonModule(module))                  \
            GTEST_FAIL() << "/usr/bin/python3 cannot import " << (module) \
                         << " (scripts/bootstrap.sh installs it)";        \
    } while (0)

// The independent programs that write the exports and read our outputs back.
#define TANDOREL_REQUIRE_CODECS()        \
    do {                                 \
        TANDOREL_REQUIRE_PY("xlwt");     \
        TANDOREL_REQUIRE_PY("xlrd");     \
        TANDOREL_REQUIRE_PY("openpyxl"); \
    } while (0)
