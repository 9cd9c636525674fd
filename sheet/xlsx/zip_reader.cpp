/*
 * Opens an in-memory zip through libzip and hands out its entries as size-bounded streams. The
 * constructor feeds libzip from a callback over the byte view, indexes normalized entry names to
 * entry numbers, and caps the entry count. open() looks a part up under the same normalization,
 * refuses encrypted or declared-oversize entries, and notes how much source input has been taken
 * so far. Each ZipEntryStream::read charges the source bytes taken since its last read to its
 * part. It throws FileError once the part's size, the archive total or the part's compression
 * ratio passes ZipLimits.
 */
#include "sheet/xlsx/zip_reader.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sheet/io.h"

namespace tandorel::sheet::xlsx {

namespace {

// Maps the libzip codes a user can act on to fixed reasons, with all encryption and password codes
// reading as an encrypted archive. Any other code falls back to libzip's own text, or a
// placeholder when that is null.
std::string zipErrorText(zip_error_t* err) {
    switch (zip_error_code_zip(err)) {
        case ZIP_ER_NOZIP:
            return "不是有效的 zip 压缩包";
        case ZIP_ER_INCONS:
            return "zip 压缩包结构不一致（文件可能已损坏或被截断）";
        case ZIP_ER_CRC:
            return "压缩数据校验失败（CRC 错误，文件已损坏）";
        case ZIP_ER_COMPNOTSUPP:
            return "使用了不支持的压缩方式";
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
            return "压缩包已加密";
        case ZIP_ER_MEMORY:
            return "内存不足";
        default:
            break;
    }
    // A damaged or substitute library may give no text at all.
    const char* text = zip_error_strerror(err);
    return std::string("zip 压缩包已损坏（") + (text ? text : "未知错误") + "）";
}

}  // namespace

// Lookups ignore letter case and separator style: "\\XL\\Sheet1.xml" and "/xl/sheet1.xml" both
// become "xl/sheet1.xml". Only ASCII letters are folded, and an all-slash name becomes empty.
std::string ZipReader::normalize(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out.push_back(c);
    }
    size_t lead = out.find_first_not_of('/');
    out.erase(0, lead == std::string::npos ? out.size() : lead);
    return out;
}

ZipReader::ZipReader(std::string_view bytes, const std::filesystem::path& file, ZipLimits limits)
    : m_file(file), m_limits(limits) {
    // libzip keeps the address of m_source as callback state, so m_source must stay in place for
    // the reader's whole life.
    m_source.bytes = bytes;
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_function_create(
        [](void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) -> zip_int64_t {
            return sourceCallback(state, data, len, static_cast<int>(cmd));
        },
        &m_source, &err);
    if (!src) {
        std::string why = zipErrorText(&err);
        zip_error_fini(&err);
        fail(why);
    }
    m_zip = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!m_zip) {
        // On failure zip_open_from_source leaves the source with the caller, so it is freed here;
        // on success the archive owns it.
        zip_source_free(src);
        std::string why = zipErrorText(&err);
        zip_error_fini(&err);
        fail(why);
    }
    zip_error_fini(&err);
    zip_int64_t n = zip_get_num_entries(m_zip, 0);
    if (n < 0 || static_cast<uint64_t>(n) > m_limits.maxEntries) {
        // The archive is discarded rather than closed, so nothing is ever written back.
        zip_discard(m_zip);
        m_zip = nullptr;
        fail("压缩包内的条目数量异常（超过 " + std::to_string(m_limits.maxEntries) + " 个）");
    }
    for (zip_int64_t i = 0; i < n; ++i) {
        // Raw names keep the index independent of libzip's guess at the name encoding. Entries
        // without a name are left out.
        const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name) m_index.emplace(normalize(name), static_cast<uint64_t>(i));
    }
}

// Serves libzip from the byte view. taken counts every byte handed out, including
// central-directory reads and rereads after seeks, and ZipEntryStream uses it to estimate each
// part's compressed input. Unknown commands set ZIP_ER_OPNOTSUPP, and malformed arguments fall
// through to ZIP_ER_INVAL.
int64_t ZipReader::sourceCallback(void* state, void* data, uint64_t len, int command) {
    auto& s = *static_cast<CountingSource*>(state);
    switch (static_cast<zip_source_cmd_t>(command)) {
        case ZIP_SOURCE_OPEN:
            s.pos = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const uint64_t n = std::min<uint64_t>(len, s.bytes.size() - s.pos);
            if (n) std::memcpy(data, s.bytes.data() + s.pos, n);
            s.pos += n;
            s.taken += n;
            return static_cast<int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            if (len < sizeof(zip_stat_t)) break;
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            // The source is the raw archive bytes, so it is described as stored and unencrypted;
            // libzip decompresses the entries itself.
            st->size = st->comp_size = s.bytes.size();
            st->comp_method = ZIP_CM_STORE;
            st->encryption_method = ZIP_EM_NONE;
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                        ZIP_STAT_ENCRYPTION_METHOD;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: {
            if (len < 2 * sizeof(int)) break;
            auto* e = static_cast<int*>(data);
            e[0] = s.error;
            e[1] = 0;
            return 2 * sizeof(int);
        }
        case ZIP_SOURCE_SEEK: {
            if (len < sizeof(zip_source_args_seek_t)) break;
            const auto* a = static_cast<const zip_source_args_seek_t*>(data);
            const int64_t size = static_cast<int64_t>(s.bytes.size());
            const int64_t base = a->whence == SEEK_SET   ? 0
                                 : a->whence == SEEK_CUR ? static_cast<int64_t>(s.pos)
                                                         : size;
            // Offsets outside [-size, size] are rejected before adding, so base + offset cannot
            // overflow; a target outside [0, size] is then rejected too. Example: with size 100,
            // SEEK_END and offset -10 set pos to 90.
            if (a->offset > size || a->offset < -size || base + a->offset < 0 ||
                base + a->offset > size)
                break;
            s.pos = static_cast<uint64_t>(base + a->offset);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return static_cast<int64_t>(s.pos);
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        default:
            s.error = ZIP_ER_OPNOTSUPP;
            return -1;
    }
    s.error = ZIP_ER_INVAL;
    return -1;
}

ZipReader::~ZipReader() {
    if (m_zip) zip_discard(m_zip);
}

void ZipReader::fail(const std::string& reason) const {
    throw FileError(m_file, reason);
}

bool ZipReader::has(std::string_view partName) const {
    return m_index.count(normalize(partName)) != 0;
}

std::unique_ptr<ZipEntryStream> ZipReader::open(std::string_view partName) {
    std::string key = normalize(partName);
    auto it = m_index.find(key);
    if (it == m_index.end()) return nullptr;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, it->second, 0, &st) != 0)
        fail("无法读取压缩包中的部件 " + key + "：" + zipErrorText(zip_get_error(m_zip)));
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        fail("压缩包中的部件 " + key + " 已加密，无法读取");
    if ((st.valid & ZIP_STAT_SIZE) && st.size > m_limits.maxEntryBytes)
        fail("压缩包中的部件 " + key + " 解压后过大（疑似压缩炸弹）");
    // The mark is taken before zip_fopen_index, so source bytes read while opening the entry count
    // toward this part.
    const uint64_t mark = m_source.taken;
    zip_file_t* f = zip_fopen_index(m_zip, it->second, 0);
    if (!f) fail("无法读取压缩包中的部件 " + key + "：" + zipErrorText(zip_get_error(m_zip)));
    return std::unique_ptr<ZipEntryStream>(new ZipEntryStream(*this, f, key, mark));
}

std::optional<std::string> ZipReader::readAll(std::string_view partName) {
    auto in = open(partName);
    if (!in) return std::nullopt;
    std::string out;
    char buf[16384];
    while (size_t n = in->read(buf, sizeof buf)) out.append(buf, n);
    return out;
}

ZipEntryStream::ZipEntryStream(ZipReader& owner, zip_file* file, std::string name,
                               uint64_t sourceMark)
    : m_owner(owner), m_file(file), m_name(std::move(name)), m_sourceMark(sourceMark) {}

ZipEntryStream::~ZipEntryStream() {
    zip_fclose(m_file);
}

size_t ZipEntryStream::read(char* buffer, size_t size) {
    zip_int64_t n = zip_fread(m_file, buffer, size);
    // Parts are read one after another, so what the source gave meanwhile is this part's.
    m_compressed += m_owner.m_source.taken - m_sourceMark;
    m_sourceMark = m_owner.m_source.taken;
    // A negative count is handled before it could be added, as unsigned, to the totals.
    if (n < 0)
        m_owner.fail("压缩包中的部件 " + m_name + " 已损坏：" +
                     zipErrorText(zip_file_get_error(m_file)));
    const ZipLimits& lim = m_owner.m_limits;
    m_read += static_cast<uint64_t>(n);
    m_owner.m_totalRead += static_cast<uint64_t>(n);
    if (m_read > lim.maxEntryBytes || m_owner.m_totalRead > lim.maxTotalBytes)
        m_owner.fail("压缩包中的部件 " + m_name + " 解压后过大（疑似压缩炸弹）");
    // The ratio check applies only past ratioGraceBytes, so small, highly compressible parts pass.
    // Example: with maxRatio 100, 1,000,000 bytes read against fewer than 10,000 compressed bytes
    // fails.
    if (m_read > lim.ratioGraceBytes && m_read / lim.maxRatio > m_compressed)
        m_owner.fail("压缩包中的部件 " + m_name + " 压缩比异常（疑似压缩炸弹）");
    return static_cast<size_t>(n);
}

}  // namespace tandorel::sheet::xlsx
