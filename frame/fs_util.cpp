/*
 * Wraps std::filesystem with UTF-8 path conversion and NTFS-like name handling. ntfsUpper
 * upper-cases each UTF-16 code unit, and compareNames and wildcardMatch both work on that form, so
 * listFolder sorts its matches the same way on every platform. Each operation that fails throws
 * sheet::FileError carrying the path, a reason built on sheet::errorText, and the system error
 * number where there is one.
 */
#include "frame/fs_util.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "sheet/error_text.h"
#include "sheet/io.h"
#include "sheet/text_util.h"

namespace tandorel::frame {

namespace fs = std::filesystem;

namespace {

// NTFS keeps one upper-case table for the 16-bit code units; characters outside the
// basic plane (surrogate pairs) are compared as they are.
std::u16string ntfsUpper(std::string_view name) {
    std::u16string out = sheet::toUtf16(name);
    for (char16_t& c : out) {
        // ASCII letters are shifted by hand. Other basic-plane units go through ICU's simple
        // mapping, so U+00E9 becomes U+00C9.
        if (c < 0x80) {
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        } else if (!U16_IS_SURROGATE(c)) {
            UChar32 up = u_toupper(c);
            // A mapping that would need a surrogate pair is dropped and the unit kept, so the
            // string never changes length.
            if (up <= 0xFFFF) c = static_cast<char16_t>(up);
        }
    }
    return out;
}

// star holds the last '*' seen and mark the name position that star currently swallows up to. On a
// mismatch the star takes one more unit. For "*.XLS" against "A.XLS", 'A' fails against '.', the
// star absorbs it, and the rest matches unit for unit.
bool matchFrom(const std::u16string& n, size_t i, const std::u16string& p, size_t j) {
    // Iterative wildcard match with backtracking to the last star.
    size_t star = std::u16string::npos, mark = 0;
    while (i < n.size()) {
        if (j < p.size() && (p[j] == u'?' || p[j] == n[i])) {
            ++i;
            ++j;
        } else if (j < p.size() && p[j] == u'*') {
            star = j++;
            mark = i;
        } else if (star != std::u16string::npos) {
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == u'*') ++j;
    // Once the name is used up, only stars may remain in the pattern, so "ABC*" accepts "ABC".
    return j == p.size();
}

}  // namespace

fs::path pathFromUtf8(std::string_view utf8) {
    // The bytes are reinterpreted as char8_t, so the path constructor decodes them as UTF-8 rather
    // than through the process locale.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string pathToUtf8(const fs::path& path) {
    std::u8string s = path.u8string();
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

fs::path pathBelow(const fs::path& base, std::string_view relative) {
    fs::path p = base;
    size_t start = 0;
    // Splits on '/' and skips empty pieces: "a//b/" appends a, then b, and an empty relative gives
    // back base. start runs up to size() inclusive, so the last piece is taken too.
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string_view::npos) slash = relative.size();
        if (slash > start) p /= pathFromUtf8(relative.substr(start, slash - start));
        start = slash + 1;
    }
    return p;
}

std::string displayPath(const fs::path& path) {
    fs::path p = path;
    p.make_preferred();
    return pathToUtf8(p);
}

const char* nativeSeparator() {
#ifdef _WIN32
    return "\\";
#else
    return "/";
#endif
}

int compareNames(std::string_view a, std::string_view b) {
    std::u16string x = ntfsUpper(a), y = ntfsUpper(b);
    int c = x.compare(y);
    // Folded to -1, 0 or 1. For example, "abc" against "ABD" compares "ABC" with "ABD" and gives
    // -1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool wildcardMatch(std::string_view name, std::string_view pattern) {
    return matchFrom(ntfsUpper(name), 0, ntfsUpper(pattern), 0);
}

std::vector<fs::path> listFolder(const fs::path& folder, EntryKind kind, std::string_view pattern) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) throw sheet::FileError(folder, "无法读取文件夹：" + sheet::errorText(ec), ec.value());
    std::vector<std::pair<std::string, fs::path>> found;
    // increment(ec) reports failures into ec. It is checked at the top of the next round and again
    // after the loop, which covers the final increment.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            throw sheet::FileError(folder, "无法读取文件夹：" + sheet::errorText(ec), ec.value());
        std::error_code typeError;
        bool wanted = kind == EntryKind::Folders ? it->is_directory(typeError)
                                                 : it->is_regular_file(typeError);
        if (!wanted || typeError) continue;
        std::string name = pathToUtf8(it->path().filename());
        if (wildcardMatch(name, pattern)) found.emplace_back(std::move(name), it->path());
    }
    if (ec) throw sheet::FileError(folder, "无法读取文件夹：" + sheet::errorText(ec), ec.value());
    // Names that tie under case folding fall back to byte order, so the order is fixed even where
    // a case-sensitive file system holds both names.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        int c = compareNames(a.first, b.first);
        // Names equal without case cannot share an NTFS folder; elsewhere keep them stable.
        return c != 0 ? c < 0 : a.first < b.first;
    });
    std::vector<fs::path> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

bool createFolder(const fs::path& folder) {
    std::error_code ec;
    // create_directory returns false without an error when the path already exists, and that path
    // may be a file.
    bool created = fs::create_directory(folder, ec);
    if (ec) throw sheet::FileError(folder, "无法创建文件夹：" + sheet::errorText(ec), ec.value());
    if (!created && !fs::is_directory(folder, ec))
        throw sheet::FileError(folder, "无法创建文件夹：同名文件已存在");
    return created;
}

void copyFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
#ifdef _WIN32
    // mingw-w64's std::filesystem::copy_file refuses an existing target even when told to
    // replace it; the system's own copy replaces it.
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE))
        ec.assign(static_cast<int>(GetLastError()), std::system_category());
#else
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
#endif
    if (ec) throw sheet::FileError(to, "无法复制文件：" + sheet::errorText(ec), ec.value());
}

void removeTree(const fs::path& folder) {
    std::error_code ec;
    // Read-only entries must not stop the removal: make everything writable first.
    if (fs::is_directory(fs::symlink_status(folder, ec))) {
        // symlink_status keeps a link to a folder from being treated as a folder here. Errors from
        // permissions and iteration are ignored, and only remove_all's result is reported.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code ignored;
            // Links are skipped because fs::permissions would change their targets rather than
            // entries inside the tree.
            if (it->is_symlink(ignored)) continue;
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    ec.clear();
    fs::remove_all(folder, ec);
    if (ec) throw sheet::FileError(folder, "无法删除文件夹：" + sheet::errorText(ec), ec.value());
}

}  // namespace tandorel::frame
