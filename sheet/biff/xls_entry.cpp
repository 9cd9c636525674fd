// Placeholder until the BIFF codec lands; replaced by the real reader and writer.
#include "sheet/io.h"

namespace tandorel::sheet {
std::unique_ptr<Workbook> readXlsBytes(std::string_view, const std::filesystem::path& name) {
    throw FileError(name, "暂不支持读取 .xls 文件");
}
std::string writeXlsBytes(const Workbook&) { throw FileError({}, "暂不支持写入 .xls 文件"); }
}  // namespace tandorel::sheet
