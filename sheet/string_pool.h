#pragma once
// Interned UTF-8 texts of one workbook; cells refer to them by index.
//
// Store exports are mostly distinct texts (every item code, nearly every name), so the
// pool is built for many small strings: the bytes go into large blocks that never move
// (a view from get() stays valid while more strings are added), and the index is one
// open-addressing table of ids, not a node per string.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tandorel::sheet {

class StringPool {
public:
    StringPool();
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    uint32_t intern(std::string_view s) { return intern(s, hash(s)); }
    // For a reader that keeps a small cache of its own in front of the pool: the hash it
    // computed once serves both, and must be hash(s).
    uint32_t intern(std::string_view s, uint32_t hash);
    static uint32_t hash(std::string_view s);
    // Starts loading the index slot where intern(s, hash) will look first.
    void prefetch(uint32_t hash) const {
#if defined(__GNUC__)
        if (!m_slots.empty()) __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
#else
        (void)hash;
#endif
    }
    // Appends a text without looking for an equal one: for a file's shared-string table,
    // whose texts are distinct already, and whose size would make the look-ups cost more
    // than the rest of reading. The index is built when intern() next needs it; a text
    // that was in the table twice then keeps two ids, and intern() returns one of them.
    uint32_t add(std::string_view s);
    // The view's data() is followed by a NUL, so it can go to C APIs as it is.
    std::string_view get(uint32_t id) const {
        const Entry& e = m_entries[id];
        return {e.data, e.size};
    }
    size_t size() const {
        return m_entries.size();
    }
    // A reader that knows how many strings and bytes follow (a shared-string table's
    // counts) says so once, instead of growing the pool step by step.
    void reserve(size_t strings, size_t bytes);
    // Frees the lookup table until the next intern() rebuilds it: a reader that has taken in
    // a file's string table and now only refers to it by index needs the memory for cells.
    void dropIndex();

private:
    struct Entry {
        const char* data;
        uint32_t size;
        uint32_t hash;
    };
    const char* store(std::string_view s);
    uint32_t append(std::string_view s, uint32_t hash);
    void rehash(size_t slots);

    std::vector<Entry> m_entries;
    size_t m_hashed = 0;  // entries before this one have their hash; all of them while indexed
    // The hash beside the id lets a probe skip other texts without touching their entry.
    struct Slot {
        uint32_t id1 = 0;  // id + 1, 0 = free
        uint32_t hash = 0;
    };
    std::vector<Slot> m_slots;  // size a power of two
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;  // unused tail of the newest block
    size_t m_freeBytes = 0;
    size_t m_nextBlock = 16 * 1024;
};

}  // namespace tandorel::sheet
