/*
 * Runs external checkers for the tests. runPython writes a script into a fresh temporary folder
 * and runs it with kPython through a shell command, single-quoting each argument and merging
 * stderr into the output. runCommand returns the exit code and the combined output. It uses popen
 * locally, and on Windows builds it forwards the command over loopback TCP to a helper. check runs
 * a script on one file and expects exit code 0. havePythonModule caches each import test, and
 * TempDir makes a folder with a random name that it removes, with its contents, when destroyed.
 */
#include "support/python.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <sys/wait.h>
#endif

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace tandorel::test {

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

// POSIX shell quoting: each ' becomes '\'' (close the quote, an escaped quote, reopen the quote),
// so it's becomes 'it'\''s'.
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
    std::string cmd = std::string(kPython) + " " + quote(utf8(file));
    for (const auto& a : args) cmd += " " + quote(a);
    // stderr is merged into the output, so Python tracebacks end up in PyResult::out.
    cmd += " 2>&1";
    return runCommand(cmd);
}

bool haveSoffice() {
    return runCommand("command -v soffice >/dev/null 2>&1").exitCode == 0;
}

std::string sofficeHeadless(const std::filesystem::path& profile) {
    // -env:UserInstallation points soffice at the given profile folder instead of the user's own
    // profile.
    return "soffice -env:UserInstallation=file://" + profile.string() + " --headless";
}

#ifdef _WIN32
// Under Wine the checkers are the Linux programs: the command goes to the helper that the
// test launcher started beside this process (TANDOREL_HOST_PORT, TANDOREL_HOST_TOKEN),
// which runs it with /bin/sh and sends back the exit code and the output.
PyResult runCommand(const std::string& cmd) {
    PyResult r;
    const char* port = std::getenv("TANDOREL_HOST_PORT");
    const char* token = std::getenv("TANDOREL_HOST_TOKEN");
    if (!port || !token) {
        r.out = "no Linux-side command helper (run the tests through the Wine launcher)";
        return r;
    }
    // WSAStartup runs once per process, and the static's initialisation is thread-safe.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) return r;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return r;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(std::atoi(port)));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The request holds the token, this process's current folder and the command, separated by
    // newlines.
    std::string request = std::string(token) + "\n" + utf8(fs::current_path()) + "\n" + cmd;
    bool sent = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    for (size_t done = 0; sent && done < request.size();) {
        const int n = send(s, request.data() + done, static_cast<int>(request.size() - done), 0);
        if (n <= 0)
            sent = false;
        else
            done += static_cast<size_t>(n);
    }
    // Closing only the sending side tells the helper the request is complete, while the reply can
    // still be read.
    shutdown(s, SD_SEND);
    std::string reply;
    std::array<char, 4096> buf;
    int n;
    while (sent && (n = recv(s, buf.data(), static_cast<int>(buf.size()), 0)) > 0)
        reply.append(buf.data(), static_cast<size_t>(n));
    closesocket(s);
    // "<exit code>\n<output>"
    const size_t eol = reply.find('\n');
    // A failed connect or send, or a reply with no newline, returns r without the exit code or
    // output filled in.
    if (!sent || eol == std::string::npos) return r;
    r.exitCode = std::atoi(reply.substr(0, eol).c_str());
    r.out = reply.substr(eol + 1);
    return r;
}
#else
PyResult runCommand(const std::string& cmd) {
    PyResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    // A normal exit with code 3 gives 3, and a child ended by a signal gives -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
#endif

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
    const PyResult r = runPython(script, {utf8(file)});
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
    // The cache lasts for the whole process and has no lock, so each module is imported at most
    // once per run.
    static std::map<std::string, bool> cache;
    auto it = cache.find(module);
    if (it != cache.end()) return it->second;
    // When the interpreter path does not exist, the result is false and nothing is run.
    bool ok = fs::exists(kPython) && runPython("import " + module + "\n").exitCode == 0;
    cache[module] = ok;
    return ok;
}

TempDir::TempDir() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    for (;;) {
        // A random 64-bit suffix names the folder. When create_directory returns false because the
        // name already exists, a new name is drawn.
        m_path = fs::temp_directory_path() / ("tandorel-test-" + std::to_string(gen()));
        if (fs::create_directory(m_path)) break;
    }
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing, and a failed removal is ignored.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

}  // namespace tandorel::test
