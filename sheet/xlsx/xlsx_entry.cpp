// Placeholder until the OOXML codec lands; replaced by the real reader and writer.
#include "sheet/io.h"

namespace tandorel::sheet {
std::unique_ptr<Workbook> readXlsxBytes(std::string_view, const std::filesystem::path& name) {
    throw FileError(name, "暂不支持读取 .xlsx 文件");
}
void writeXlsxFile(const Workbook&, const std::filesystem::path& file) {
    throw FileError(file, "暂不支持写入 .xlsx 文件");
}
}  // namespace tandorel::sheet
