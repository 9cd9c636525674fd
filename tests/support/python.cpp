#include "support/python.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>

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
