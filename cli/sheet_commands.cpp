#include "cli/sheet_commands.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "sheet/io.h"
#include "sheet/xlsx/dump.h"

namespace tandorel::cli {

namespace {

namespace sh = tandorel::sheet;

constexpr const char* kUsage =
    "usage: tandorel-cli sheet dump [--text] [--styles] FILE\n"
    "       tandorel-cli sheet stat FILE\n"
    "       tandorel-cli sheet convert IN OUT   (OUT's extension .xls or .xlsx picks the format)\n";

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

}  // namespace

int runSheetCommand(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (cmd == "dump") return dump(args);
        if (cmd == "stat") return stat(args);
        if (cmd == "convert") return convert(args);
    } catch (const sh::FileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const sh::ModelError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return usage();
}

}  // namespace tandorel::cli
