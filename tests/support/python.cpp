#include "support/python.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace tandorel::test {

namespace fs = std::filesystem;

namespace {

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace

PyResult runPython(const std::string& script, const std::vector<std::string>& args) {
    TempDir dir;
    fs::path file = dir / "check.py";
    {
        std::ofstream out(file, std::ios::binary);
        out << script;
    }
    std::string cmd = std::string(kPython) + " " + quote(file.string());
    for (const auto& a : args) cmd += " " + quote(a);
    cmd += " 2>&1";
    return runCommand(cmd);
}

bool haveSoffice() {
    return runCommand("command -v soffice >/dev/null 2>&1").exitCode == 0;
}

std::string sofficeHeadless(const std::filesystem::path& profile) {
    return "soffice -env:UserInstallation=file://" + profile.string() + " --headless";
}

PyResult runCommand(const std::string& cmd) {
    PyResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string jsonQuote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string check(const std::string& script, const fs::path& file) {
    const PyResult r = runPython(script, {file.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return r.out;
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool havePythonModule(const std::string& module) {
    static std::map<std::string, bool> cache;
    auto it = cache.find(module);
    if (it != cache.end()) return it->second;
    bool ok = fs::exists(kPython) && runPython("import " + module + "\n").exitCode == 0;
    cache[module] = ok;
    return ok;
}

TempDir::TempDir() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    for (;;) {
        m_path = fs::temp_directory_path() / ("tandorel-test-" + std::to_string(gen()));
        if (fs::create_directory(m_path)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

}  // namespace tandorel::test
