#include "sheet/io.h"

#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "sheet/biff/content_kind.h"
#include "sheet/input_file.h"
#include "sheet/text_util.h"
#include "sheet/textual/text_workbook.h"

namespace tandorel::sheet {

namespace fs = std::filesystem;

FileError::FileError(const fs::path& file, const std::string& reason)
    : std::runtime_error(file.u8string().empty()
                             ? reason
                             : std::string(reinterpret_cast<const char*>(file.u8string().c_str())) +
                                   ": " + reason),
      m_file(file),
      m_reason(reason) {}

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

constexpr uintmax_t kMaxInputBytes = 512ull * 1024 * 1024;

fs::path tempBeside(const fs::path& file) {
    std::random_device rd;
    return file.parent_path() / (".~" + std::to_string(rd()) + file.filename().string() + ".tmp");
}

}  // namespace

std::unique_ptr<Workbook> openWorkbook(const fs::path& file) {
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
            if (!book) throw FileError(file, describeNonWorkbook(bytes));
            break;
    }
    book->sourcePath = file.string();
    return book;
}

std::optional<FileFormat> formatForExtension(const fs::path& file) {
    std::string ext = toUpper(file.extension().string());
    if (ext == ".XLS") return FileFormat::Xls;
    if (ext == ".XLSX") return FileFormat::Xlsx;
    return std::nullopt;
}

void saveWorkbook(const Workbook& book, const fs::path& file, FileFormat format) {
    fs::path tmp = tempBeside(file);
    try {
        if (format == FileFormat::Xls) {
            std::string bytes = writeXlsBytes(book);
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            if (!out) throw FileError(file, "无法写入文件");
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            if (!out) throw FileError(file, "写入文件时出错（磁盘已满？）");
        } else {
            writeXlsxFile(book, tmp);
        }
        std::error_code ec;
        fs::rename(tmp, file, ec);
        if (ec) {
            // Windows refuses to rename over a file that another program holds open.
            throw FileError(file, "无法替换文件（文件可能正被其他程序打开）：" + ec.message());
        }
    } catch (const FileError& e) {
        std::error_code ignore;
        fs::remove(tmp, ignore);
        // The writer only saw the temporary name; the user knows the file by its own.
        if (e.file() == tmp || e.file().empty()) throw FileError(file, e.reason());
        throw;
    } catch (...) {
        std::error_code ignore;
        fs::remove(tmp, ignore);
        throw;
    }
}

void saveWorkbookInOwnFormat(const Workbook& book, const fs::path& file) {
    saveWorkbook(book, file, book.sourceFormat.value_or(FileFormat::Xlsx));
}

}  // namespace tandorel::sheet
