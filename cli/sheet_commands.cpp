#include "cli/sheet_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "sheet/io.h"
#include "sheet/xlsx/dump.h"

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace tandorel::cli {

namespace {

namespace sh = tandorel::sheet;

constexpr const char* kUsage =
    "usage: tandorel-cli sheet dump [--text] [--styles] FILE\n"
    "       tandorel-cli sheet stat FILE\n"
    "       tandorel-cli sheet convert IN OUT   (OUT's extension .xls or .xlsx picks the format)\n"
    "       tandorel-cli sheet pdf IN OUT.pdf [--sheet NAME]\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int dump(const std::vector<std::string>& args) {
    sh::DumpOptions options;
    std::string file;
    for (const auto& a : args) {
        if (a == "--text") {
            options.displayed = true;
        } else if (a == "--styles") {
            options.styles = true;
        } else if (file.empty() && !a.starts_with("--")) {
            file = a;
        } else {
            return usage();
        }
    }
    if (file.empty()) return usage();
    auto book = sh::openWorkbook(file);
    sh::dumpWorkbook(*book, std::cout, options);
    std::cout.flush();
    return std::cout ? 0 : 1;
}

int stat(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    auto book = sh::openWorkbook(args[0]);
    for (int i = 0; i < book->sheetCount(); ++i) {
        const sh::Worksheet& ws = book->sheet(i);
        auto used = ws.usedRange();
        std::cout << ws.name() << '\t' << (used ? sh::rangeName(*used) : "-") << '\t'
                  << ws.cellCount() << '\n';
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}

int convert(const std::vector<std::string>& args) {
    if (args.size() != 2) return usage();
    auto format = sh::formatForExtension(args[1]);
    if (!format) {
        std::fprintf(stderr, "%s: 无法识别的目标格式（扩展名应为 .xls 或 .xlsx）\n",
                     args[1].c_str());
        return 2;
    }
    auto book = sh::openWorkbook(args[0]);
    sh::saveWorkbook(*book, args[1], *format);
    return 0;
}

// The PDF writer needs Qt; it is a program of its own beside this one, so that the other
// commands start without loading Qt.
std::filesystem::path pdfProgram() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const char* name = "tandorel-sheet-pdf";
    return ec ? std::filesystem::path(name) : self.parent_path() / name;
}

int pdf(const std::vector<std::string>& args) {
    std::vector<std::string> argv{pdfProgram().string()};
    size_t files = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--sheet" && i + 1 < args.size()) {
            argv.push_back(args[i]);
            argv.push_back(args[++i]);
        } else if (!args[i].starts_with("--") && files < 2) {
            argv.push_back(args[i]);
            ++files;
        } else {
            return usage();
        }
    }
    if (files != 2) return usage();
#ifdef _WIN32
    std::fputs("tandorel-cli sheet pdf: 本平台尚不支持\n", stderr);
    return 1;
#else
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0) {
        std::fprintf(stderr, "无法启动PDF输出程序：%s\n", argv[0].c_str());
        return 1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
#endif
}

}  // namespace

int runSheetCommand(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (cmd == "dump") return dump(args);
        if (cmd == "stat") return stat(args);
        if (cmd == "convert") return convert(args);
        if (cmd == "pdf") return pdf(args);
    } catch (const sh::FileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const sh::ModelError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        // Anything else (a library the system lacks, memory): said, never a crash.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return usage();
}

}  // namespace tandorel::cli
