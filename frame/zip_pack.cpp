#include "frame/zip_pack.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "frame/fs_util.h"
#include "sheet/io.h"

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

// Opening the file is the test: another program holding it open for writing does not
// keep us from reading it, a missing permission or a lock that denies reading does.
std::string unreadableReason(const fs::path& file) {
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (in) return {};
    const int err = errno;
    return err != 0 ? std::generic_category().message(err) : "无法打开文件";
}

std::string zipReason(zip_t* za) {
    return zip_strerror(za);
}

struct ZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};

struct ProgressState {
    const std::function<bool(double)>* progress;
    bool cancelled = false;
};

}  // namespace

std::vector<fs::path> filesBelow(const fs::path& folder) {
    std::vector<fs::path> out;
    for (fs::path& f : listFolder(folder, EntryKind::Files)) out.push_back(std::move(f));
    for (const fs::path& sub : listFolder(folder, EntryKind::Folders)) {
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(sub, ec))) continue;  // never leave the folder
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
        if (std::string reason = unreadableReason(f); !reason.empty()) {
            result.skipped.push_back({f, std::move(reason)});
            continue;
        }
        files.push_back(std::move(f));
    }
    if (files.empty()) throw sheet::FileError(archive, "没有可打包的文件");

    // libzip writes the whole archive to a temporary file beside `archive` at zip_close
    // and renames it into place only when everything was written; with ZIP_TRUNCATE an
    // earlier archive is not read and not touched before that.
    int openError = 0;
    std::unique_ptr<zip_t, ZipCloser> za(
        zip_open(pathToUtf8(archive).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &openError));
    if (!za) {
        zip_error_t err;
        zip_error_init_with_code(&err, openError);
        std::string reason = zip_error_strerror(&err);
        zip_error_fini(&err);
        throw sheet::FileError(archive, "无法创建压缩文件：" + reason);
    }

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
    return result;
}

}  // namespace tandorel::frame
