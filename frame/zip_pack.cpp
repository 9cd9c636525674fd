#include "frame/zip_pack.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "frame/fs_util.h"
#include "sheet/io.h"
#include "sheet/replace_file.h"

namespace tandorel::frame {

namespace fs = std::filesystem;

namespace {

// Formats that are compressed already: deflating them again costs time and gains nothing.
bool alreadyCompressed(const fs::path& file) {
    std::string ext = pathToUtf8(file.extension());
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const char* e : {".xlsx", ".zip", ".png", ".jpg", ".jpeg", ".gz", ".7z", ".rar", ".pdf"})
        if (ext == e) return true;
    return false;
}

// Entry name inside the archive: the path below the packed folder, '/'-separated.
std::string entryName(const fs::path& folder, const fs::path& file) {
    std::string name;
    for (const fs::path& part : file.lexically_relative(folder)) {
        if (!name.empty()) name += '/';
        name += pathToUtf8(part);
    }
    return name;
}

// Length of the UTF-8 sequence at the start of `s`, 0 when it is not one (overlong forms,
// surrogates and values past U+10FFFF included).
size_t utf8SequenceLength(std::string_view s) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(0);
    if (b < 0x80) return 1;
    size_t n = 0;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        c = b & 0x07;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
    return n;
}

bool validUtf8(std::string_view s) {
    while (!s.empty()) {
        const size_t n = utf8SequenceLength(s);
        if (n == 0) return false;
        s.remove_prefix(n);
    }
    return true;
}

// A name that is not valid text, shown with U+FFFD for each byte that does not fit.
std::string shownName(std::string_view s) {
    std::string out;
    while (!s.empty()) {
        const size_t n = utf8SequenceLength(s);
        out += n == 0 ? std::string_view("\xEF\xBF\xBD") : s.substr(0, n);
        s.remove_prefix(n == 0 ? 1 : n);
    }
    return out;
}

// Opening the file is the test: another program holding it open for writing does not
// keep us from reading it, a missing permission or a lock that denies reading does.
std::string unreadableReason(const fs::path& file) {
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (in) return {};
    const int err = errno;
    return err != 0 ? std::generic_category().message(err) : "无法打开文件";
}

// A library's message, which a damaged or substitute library may not give.
std::string libraryText(const char* text) {
    return text != nullptr && *text != '\0' ? text : "未知错误";
}

std::string zipReason(zip_t* za) {
    return libraryText(zip_strerror(za));
}

struct ZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};

struct ProgressState {
    const std::function<bool(double)>* progress;
    bool cancelled = false;
};

bool isSymlink(const fs::path& p) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

bool isAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The six random characters libzip appends to an archive's name for the file it writes
// before renaming it into place.
bool isZipLibraryTemporary(std::string_view name) {
    if (name.size() < 7 || name[name.size() - 7] != '.') return false;
    const std::string_view random = name.substr(name.size() - 6);
    if (!std::all_of(random.begin(), random.end(), isAlnum)) return false;
    std::string base(name.substr(0, name.size() - 7));
    for (char& c : base)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return base.ends_with(".zip") || base.ends_with(".xlsx");
}

// The archive being written and the files it will hold.
void writeZip(const fs::path& folder, const std::vector<fs::path>& files, const fs::path& archive,
              const fs::path& target, const std::function<bool(double)>& progress,
              PackResult& result) {
    // libzip writes the whole archive to a temporary file beside `target` at zip_close
    // and renames it into place only when everything was written.
    int openError = 0;
    std::unique_ptr<zip_t, ZipCloser> za(
        zip_open(pathToUtf8(target).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &openError));
    if (!za) {
        zip_error_t err;
        zip_error_init_with_code(&err, openError);
        std::string reason = libraryText(zip_error_strerror(&err));
        zip_error_fini(&err);
        throw sheet::FileError(archive, "无法创建压缩文件：" + reason);
    }

    std::error_code ec;
    for (const fs::path& f : files) {
        const std::string name = entryName(folder, f);
        zip_source_t* src = zip_source_file_create(pathToUtf8(f).c_str(), 0, -1, nullptr);
        if (!src) throw sheet::FileError(f, "无法读取文件：" + zipReason(za.get()));
        const zip_int64_t index =
            zip_file_add(za.get(), name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(src);
            throw sheet::FileError(archive, "无法添加文件 " + name + "：" + zipReason(za.get()));
        }
        // Level 1 deflate: results are mostly BIFF workbooks that shrink almost as much
        // at level 1 as at 9, at a fraction of the time.
        if (alreadyCompressed(f))
            zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
        ++result.filesPacked;
        result.bytesPacked += fs::file_size(f, ec);
    }

    ProgressState state{&progress};
    if (progress) {
        zip_register_progress_callback_with_state(
            za.get(), 0.01,
            [](zip_t*, double fraction, void* ud) {
                auto* s = static_cast<ProgressState*>(ud);
                if (!s->cancelled && !(*s->progress)(fraction)) s->cancelled = true;
            },
            nullptr, &state);
        zip_register_cancel_callback_with_state(
            za.get(),
            [](zip_t*, void* ud) { return static_cast<ProgressState*>(ud)->cancelled ? 1 : 0; },
            nullptr, &state);
    }

    if (zip_close(za.get()) != 0) {
        std::string reason = state.cancelled ? "写入已中止" : zipReason(za.get());
        throw sheet::FileError(archive, "写入压缩文件失败：" + reason);
    }
    za.release();  // zip_close freed it
    // A library that claims success must have written at least an archive's end record.
    if (fs::file_size(target, ec) < 22 || ec)
        throw sheet::FileError(archive, "写入压缩文件失败：压缩程序库未写出完整的文件");
}

}  // namespace

bool isLeftover(std::string_view name) {
    if (sheet::isSaveTemporary(name) || isZipLibraryTemporary(name)) return true;
    if (name.starts_with(".~lock.") && name.ends_with("#")) return true;  // LibreOffice
    return name.starts_with("~$");                                        // Excel
}

std::vector<fs::path> filesBelow(const fs::path& folder) {
    sheet::removeStaleTemporaries(folder);
    std::vector<fs::path> out;
    for (fs::path& f : listFolder(folder, EntryKind::Files))
        if (!isSymlink(f) && !isLeftover(pathToUtf8(f.filename()))) out.push_back(std::move(f));
    for (const fs::path& sub : listFolder(folder, EntryKind::Folders)) {
        if (isSymlink(sub)) continue;  // never leave the folder
        for (fs::path& f : filesBelow(sub)) out.push_back(std::move(f));
    }
    return out;
}

PackResult packFolder(const fs::path& folder, const fs::path& archive,
                      const std::function<bool(double)>& progress) {
    PackResult result;
    std::error_code ec;
    const fs::path archiveAbs = fs::weakly_canonical(archive, ec);

    std::vector<fs::path> files;
    for (fs::path& f : filesBelow(folder)) {
        // The archive may be saved inside the folder it packs; it must not pack itself.
        std::error_code ignore;
        if (fs::weakly_canonical(f, ignore) == archiveAbs) continue;
        const std::string name = entryName(folder, f);
        if (!validUtf8(name)) {
            result.skipped.push_back({folder / pathFromUtf8(shownName(name)),
                                      "文件名不是有效的文字，无法存入压缩文件", true});
            continue;
        }
        if (std::string reason = unreadableReason(f); !reason.empty()) {
            result.skipped.push_back({f, std::move(reason)});
            continue;
        }
        files.push_back(std::move(f));
    }
    if (files.empty()) throw sheet::FileError(archive, "没有可打包的文件");

    sheet::replaceFile(archive, [&](const fs::path& temp) {
        writeZip(folder, files, archive, temp, progress, result);
    });
    return result;
}

void copyResults(const fs::path& from, const fs::path& to, std::vector<SkippedFile>& skipped) {
    createFolder(to);
    sheet::removeStaleTemporaries(from);
    for (const fs::path& f : listFolder(from, EntryKind::Files)) {
        if (isSymlink(f) || isLeftover(pathToUtf8(f.filename()))) continue;
        if (std::string reason = unreadableReason(f); !reason.empty()) {
            skipped.push_back({f, std::move(reason)});
            continue;
        }
        sheet::replaceFileWithCopy(to / f.filename(), f);
    }
    for (const fs::path& sub : listFolder(from, EntryKind::Folders))
        if (!isSymlink(sub)) copyResults(sub, to / sub.filename(), skipped);
}

}  // namespace tandorel::frame
