/*
 * Opens and saves workbooks. openWorkbook reads the whole file through InputFile, lets sniff pick
 * a reader from its first bytes, and records the source path on the result. A LibraryUnavailable
 * thrown on the way becomes a FileError that names the file. saveWorkbook builds .xls output in
 * memory before replacing the file, while .xlsx is written to a temporary path that replaceFile
 * hands over.
 */
#include "sheet/io.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "lazy_libs/shared_library.h"
#include "sheet/biff/content_kind.h"
#include "sheet/input_file.h"
#include "sheet/replace_file.h"
#include "sheet/text_util.h"
#include "sheet/textual/text_workbook.h"

namespace tandorel::sheet {

namespace fs = std::filesystem;

// what() reads "path: reason", or just the reason when the path is empty. File, reason and code
// are also kept apart for callers that need them separately.
FileError::FileError(const fs::path& file, const std::string& reason, int systemCode)
    : std::runtime_error(file.u8string().empty()
                             ? reason
                             : std::string(reinterpret_cast<const char*>(file.u8string().c_str())) +
                                   ": " + reason),
      m_file(file),
      m_reason(reason),
      m_systemCode(systemCode) {}

// The checks run in order: the two container prefixes first, then a bare BIFF BOF record. Any
// input shorter than four bytes comes back as Other.
ContentKind sniff(std::string_view b) {
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return ContentKind::Cfb;
    if (b.size() >= 4 && b.substr(0, 4) == std::string_view("PK\x03\x04", 4))
        return ContentKind::Zip;
    if (b.size() >= 4 && b.substr(0, 4) == std::string_view("PK\x05\x06", 4))
        return ContentKind::Zip;
    // BIFF2-5 streams without a container begin with a BOF record: 09 00, 09 02, 09 04, 09 08.
    if (b.size() >= 4 && b[0] == 0x09 &&
        (b[1] == 0x00 || b[1] == 0x02 || b[1] == 0x04 || b[1] == 0x08))
        return ContentKind::RawBiff;
    return ContentKind::Other;
}

namespace {

// 512 × 1024 × 1024 = 536,870,912 bytes. InputFile refuses larger files with a FileError.
constexpr uintmax_t kMaxInputBytes = 512ull * 1024 * 1024;

// A library that a format needs and the system lacks: the user is told which file could
// not be read or written because of it.
template <class Fn>
auto namingTheFile(const fs::path& file, Fn&& fn) {
    try {
        return fn();
    } catch (const lazy_libs::LibraryUnavailable& e) {
        throw FileError(file, e.what());
    }
}

// input lives until this function returns, so the string_views into its bytes stay valid while the
// readers run. Only the .xls reader gets release, to hand back pages it has finished with.
std::unique_ptr<Workbook> readWorkbook(const fs::path& file) {
    InputFile input(file, kMaxInputBytes);
    const std::string_view bytes = input.bytes();
    auto release = [&](std::string_view part) { input.release(part); };
    std::unique_ptr<Workbook> book;
    switch (sniff(bytes)) {
        case ContentKind::Cfb:
        case ContentKind::RawBiff:
            book = readXlsBytes(bytes, file, release);
            break;
        case ContentKind::Zip:
            book = readXlsxBytes(bytes, file);
            break;
        case ContentKind::Other:
            // Web pages, Excel 2003 XML and delimited text that exporters name .xls.
            book = textual::readTextWorkbook(bytes, file);
            // A null result means the text reader recognised none of its formats either.
            if (!book) throw FileError(file, describeNonWorkbook(bytes));
            break;
    }
    book->sourcePath = file.string();
    return book;
}

}  // namespace

std::unique_ptr<Workbook> openWorkbook(const fs::path& file) {
    return namingTheFile(file, [&] { return readWorkbook(file); });
}

// The extension is upper-cased first, so "Book.Xls" gives Xls.
std::optional<FileFormat> formatForExtension(const fs::path& file) {
    std::string ext = toUpper(file.extension().string());
    if (ext == ".XLS") return FileFormat::Xls;
    if (ext == ".XLSX") return FileFormat::Xlsx;
    return std::nullopt;
}

void saveWorkbook(const Workbook& book, const fs::path& file, FileFormat format) {
    if (format == FileFormat::Xls) {
        // Built in memory first: a workbook BIFF8 cannot hold is refused before any file
        // is touched.
        std::string bytes;
        try {
            bytes = writeXlsBytes(book);
        } catch (const FileError& e) {
            // An error that already names a file passes through unchanged. One raised while
            // building the bytes gets the target path added and keeps its reason and system code.
            if (!e.file().empty()) throw;
            throw FileError(file, e.reason(), e.systemCode());
        }
        replaceFileContents(file, bytes);
    } else {
        namingTheFile(file, [&] {
            replaceFile(file, [&](const fs::path& temp) { writeXlsxFile(book, temp); });
        });
    }
}

}  // namespace tandorel::sheet
