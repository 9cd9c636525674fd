/*
 * Converts between the program's UTF-8 and the GB18030 bytes of the stores' files, going through
 * UTF-16 with ICU and sizing each output in two passes. The file helpers encode on write and
 * decode on read, in binary mode so CR LF passes through unchanged. Open, write and read failures
 * become sheet::FileError carrying the platform's reason.
 */
#include "frame/text_file.h"

#include <unicode/ucnv.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "sheet/io.h"
#include "sheet/replace_file.h"
#include "sheet/text_util.h"

namespace tandorel::frame {

namespace fs = std::filesystem;

namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A fresh converter is opened for each conversion and closed by Converter when it goes out of
// scope.
Converter openGb18030() {
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open("GB18030", &status));
    if (U_FAILURE(status)) throw std::runtime_error(std::string("GB18030: ") + u_errorName(status));
    return c;
}

// Must run right after the failing call, before anything else can change the recorded system
// failure.
[[noreturn]] void failWith(const fs::path& file, const std::string& what) {
    const sheet::SystemFailure why = sheet::lastSystemFailure();
    throw sheet::FileError(file, what + "：" + why.text, why.code);
}

}  // namespace

std::string toGb18030(std::string_view utf8) {
    // Empty input returns at once and never opens a converter.
    if (utf8.empty()) return {};
    const std::u16string u = sheet::toUtf16(utf8);
    const auto n = static_cast<int32_t>(u.size());
    Converter conv = openGb18030();
    UErrorCode status = U_ZERO_ERROR;
    // The sizing pass has no buffer, so U_BUFFER_OVERFLOW_ERROR is the expected result and carries
    // the needed length.
    int32_t need = ucnv_fromUChars(conv.get(), nullptr, 0, u.data(), n, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        throw std::runtime_error(std::string("GB18030: ") + u_errorName(status));
    std::string out(static_cast<size_t>(need), '\0');
    // ICU calls do nothing when given a status that already holds a failure, so it must be reset
    // first.
    status = U_ZERO_ERROR;
    // The buffer holds exactly need bytes, leaving no room for a terminator; ICU reports that as a
    // warning, not a failure.
    ucnv_fromUChars(conv.get(), out.data(), need, u.data(), n, &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("GB18030: ") + u_errorName(status));
    return out;
}

std::string fromGb18030(std::string_view bytes) {
    if (bytes.empty()) return {};
    Converter conv = openGb18030();
    const auto n = static_cast<int32_t>(bytes.size());
    UErrorCode status = U_ZERO_ERROR;
    int32_t need = ucnv_toUChars(conv.get(), nullptr, 0, bytes.data(), n, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        throw std::runtime_error(std::string("GB18030: ") + u_errorName(status));
    std::u16string u(static_cast<size_t>(need), u'\0');
    status = U_ZERO_ERROR;
    ucnv_toUChars(conv.get(), u.data(), need, bytes.data(), n, &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("GB18030: ") + u_errorName(status));
    return sheet::toUtf8(u);
}

// Every line, the last included, gets CR LF: {"a","b"} gives "a\r\nb\r\n", and an empty list gives
// "".
std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += kCrLf;
    }
    return out;
}

void writeTextFile(const fs::path& file, std::string_view text) {
    sheet::replaceFileContents(file, toGb18030(text));
}

void appendTextFile(const fs::path& file, std::string_view text) {
    const std::string bytes = toGb18030(text);
    // Clearing errno first keeps an earlier error from being reported as the reason.
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out) failWith(file, "无法写入文件");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so a failed write may only show in the state checked
    // after close.
    out.close();
    if (!out) failWith(file, "写入文件时出错");
}

std::string readTextFile(const fs::path& file) {
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) failWith(file, "无法打开文件");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end of the file is not an error; only bad() marks a failed read.
    if (in.bad()) failWith(file, "读取文件时出错");
    return fromGb18030(bytes);
}

}  // namespace tandorel::frame
