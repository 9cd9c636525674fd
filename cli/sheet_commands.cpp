/*
 * Runs the `sheet` subcommands. dump, stat and convert open the workbook in process and write to
 * stdout or to a file, while pdf checks its arguments and hands them to a separate program beside
 * this executable. Errors the sheet library throws become exit code 2, any other exception 1, and
 * bad usage 2.
 */
#include "cli/sheet_commands.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "frame/fs_util.h"
#include "frame/program.h"
#include "sheet/io.h"
#include "sheet/xlsx/dump.h"

namespace tandorel::cli {

namespace {

namespace sh = tandorel::sheet;

constexpr const char* kUsage =
    "usage: tandorel-cli sheet dump [--text] [--styles] FILE\n"
    "       tandorel-cli sheet stat FILE\n"
    "       tandorel-cli sheet convert IN OUT   (OUT's extension .xls or .xlsx picks the format)\n"
    "       tandorel-cli sheet pdf IN OUT.pdf [--sheet NAME]\n";

// Bad usage returns 2, the same code as an unreadable or invalid input file.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int dump(const std::vector<std::string>& args) {
    sh::DumpOptions options;
    std::string file;
    // Options may appear before or after FILE, but a second plain argument also fails: `dump
    // a.xlsx b.xlsx` reaches usage at b.xlsx.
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
    auto book = sh::openWorkbook(frame::pathFromUtf8(file));
    sh::dumpWorkbook(*book, std::cout, options);
    std::cout.flush();
    // Flushing first means a failed write, such as a closed pipe, shows in the stream state and
    // gives exit code 1.
    return std::cout ? 0 : 1;
}

int stat(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    auto book = sh::openWorkbook(frame::pathFromUtf8(args[0]));
    for (int i = 0; i < book->sheetCount(); ++i) {
        const sh::Worksheet& ws = book->sheet(i);
        auto used = ws.usedRange();
        // Each sheet prints one tab-separated line of name, used range ("-" for an empty sheet)
        // and cell count.
        std::cout << ws.name() << '\t' << (used ? sh::rangeName(*used) : "-") << '\t'
                  << ws.cellCount() << '\n';
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}

int convert(const std::vector<std::string>& args) {
    if (args.size() != 2) return usage();
    // The format is chosen before the input is opened, so an unknown OUT extension fails without
    // reading IN.
    auto format = sh::formatForExtension(frame::pathFromUtf8(args[1]));
    if (!format) {
        std::fprintf(stderr, "%s: 无法识别的目标格式（扩展名应为 .xls 或 .xlsx）\n",
                     args[1].c_str());
        return 2;
    }
    auto book = sh::openWorkbook(frame::pathFromUtf8(args[0]));
    sh::saveWorkbook(*book, frame::pathFromUtf8(args[1]), *format);
    return 0;
}

// The PDF writer needs Qt; it is a program of its own beside this one, so that the other
// commands start without loading Qt.
std::filesystem::path pdfProgram() {
#ifdef _WIN32
    const char* name = "tandorel-sheet-pdf.exe";
#else
    const char* name = "tandorel-sheet-pdf";
#endif
    const std::filesystem::path self = frame::programFile();
    // When the executable's own path is unknown, only the bare program name is used.
    return self.empty() ? std::filesystem::path(name) : self.parent_path() / name;
}

int pdf(const std::vector<std::string>& args) {
    std::vector<std::string> forwarded;
    size_t files = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        // A trailing `--sheet` with no value falls through to the next test, which rejects it
        // because it starts with "--". Arguments are forwarded in the order given.
        if (args[i] == "--sheet" && i + 1 < args.size()) {
            forwarded.push_back(args[i]);
            forwarded.push_back(args[++i]);
        } else if (!args[i].starts_with("--") && files < 2) {
            forwarded.push_back(args[i]);
            ++files;
        } else {
            return usage();
        }
    }
    if (files != 2) return usage();
    const std::filesystem::path program = pdfProgram();
    const int rc = frame::runProgram(program, forwarded);
    // A negative result means the program could not be started; otherwise its own exit code is
    // returned.
    if (rc < 0) {
        std::fprintf(stderr, "无法启动PDF输出程序：%s\n", frame::displayPath(program).c_str());
        return 1;
    }
    return rc;
}

}  // namespace

int runSheetCommand(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    // argv[0] is "sheet" and argv[1] the subcommand, so the arguments start at argv[2].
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
    // An unknown subcommand ends here.
    return usage();
}

}  // namespace tandorel::cli
