#pragma once
// Opening and saving workbooks. The format is told by the content, never by the
// name: exporters ship .xlsx and worse under .xls names.

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::sheet {

// A file that cannot be read or written: names the file and the reason (in Chinese,
// since steps show it to the user as the failure's description).
class FileError : public std::runtime_error {
public:
    // `systemCode`: the platform's number for the failure (errno, or GetLastError on
    // Windows) when the system refused; 0 when the program itself refuses.
    FileError(const std::filesystem::path& file, const std::string& reason, int systemCode = 0);
    const std::filesystem::path& file() const { return m_file; }
    const std::string& reason() const { return m_reason; }
    int systemCode() const { return m_systemCode; }

private:
    std::filesystem::path m_file;
    std::string m_reason;
    int m_systemCode = 0;
};

enum class ContentKind { Cfb, RawBiff, Zip, Other };
ContentKind sniff(std::string_view firstBytes);

// Reads .xls (BIFF2-8, with or without the compound-file container) or .xlsx, and the
// web pages, Excel 2003 XML and CSV/tab-separated text that exporters save as .xls.
// The file on disk is never changed.
std::unique_ptr<Workbook> openWorkbook(const std::filesystem::path& file);

// Writes the workbook, replacing any existing file only once the new one is complete
// (see replace_file.h): a failed save leaves the earlier file as it was.
void saveWorkbook(const Workbook& book, const std::filesystem::path& file, FileFormat format);
// .xls -> Xls, .xlsx -> Xlsx; nullopt for anything else.
std::optional<FileFormat> formatForExtension(const std::filesystem::path& file);

// Format-specific entry points (implemented in biff/ and xlsx/).
// `done`, when given, hears of the parts of `bytes` the reader will not look at again.
std::unique_ptr<Workbook> readXlsBytes(std::string_view bytes, const std::filesystem::path& name,
                                       const std::function<void(std::string_view)>& done = {});
std::unique_ptr<Workbook> readXlsxBytes(std::string_view bytes, const std::filesystem::path& name);
std::string writeXlsBytes(const Workbook& book);
void writeXlsxFile(const Workbook& book, const std::filesystem::path& file);

}  // namespace tandorel::sheet
