#include "sheet/string_pool.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tandorel::sheet {

namespace {

constexpr size_t kMaxBlock = 1024 * 1024;

uint64_t load(const char* p, size_t n) {
    uint64_t v = 0;
    std::memcpy(&v, p, n);
    return v;
}

uint64_t mix(uint64_t h) {
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ULL;
    h ^= h >> 32;
    return h;
}

// Eight bytes a step: item codes and short names hash in two or three multiplications.
uint32_t hashText(std::string_view s) {
    uint64_t h = 0x9E3779B97F4A7C15ULL ^ (s.size() * 0xFF51AFD7ED558CCDULL);
    const char* p = s.data();
    size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) h = mix(h ^ load(p, 8)) * 0xC4CEB9FE1A85EC53ULL;
    if (n) h = mix(h ^ load(p, n) ^ (uint64_t{n} << 59)) * 0xC4CEB9FE1A85EC53ULL;
    return static_cast<uint32_t>(mix(h));
}

}  // namespace

StringPool::StringPool() : m_slots(64) {}

void StringPool::reserve(size_t strings, size_t bytes) {
    m_entries.reserve(m_entries.size() + strings);
    // Without an index (add() drops it, as a second string table in one file does) there
    // is nothing to size: the index is rebuilt when intern() next needs it.
    if (!m_slots.empty()) {
        size_t want = m_slots.size();
        while (want < 2 * (m_entries.size() + strings)) want *= 2;
        if (want != m_slots.size()) rehash(want);
    }
    if (bytes > m_freeBytes) m_nextBlock = std::max(m_nextBlock, std::min(bytes, 4 * kMaxBlock));
}

const char* StringPool::store(std::string_view s) {
    // Each text keeps a NUL after it: the C libraries we hand texts to take C strings.
    const size_t n = s.size() + 1;
    if (n > m_freeBytes) {
        // A text bigger than a block gets a block of its own, so the tail of the current
        // block stays in use for the small ones after it.
        if (n > m_nextBlock / 4) {
            auto& block = m_blocks.emplace_back(new char[n]);
            std::memcpy(block.get(), s.data(), s.size());
            block[s.size()] = '\0';
            return block.get();
        }
        m_blocks.emplace_back(new char[m_nextBlock]);
        m_free = m_blocks.back().get();
        m_freeBytes = m_nextBlock;
        m_nextBlock = std::min(m_nextBlock * 2, std::max(kMaxBlock, m_nextBlock));
    }
    char* at = m_free;
    std::memcpy(at, s.data(), s.size());
    at[s.size()] = '\0';
    m_free += n;
    m_freeBytes -= n;
    return at;
}

void StringPool::rehash(size_t slots) {
    m_slots.assign(slots, Slot{});
    const size_t mask = slots - 1;
    // Texts put in by add() get their hash here, when an index first needs it.
    for (; m_hashed < m_entries.size(); ++m_hashed) {
        Entry& e = m_entries[m_hashed];
        e.hash = hashText({e.data, e.size});
    }
    for (size_t id = 0; id < m_entries.size(); ++id) {
        const uint32_t h = m_entries[id].hash;
        size_t i = h & mask;
        while (m_slots[i].id1) i = (i + 1) & mask;
        m_slots[i] = {static_cast<uint32_t>(id + 1), h};
    }
}

void StringPool::dropIndex() {
    std::vector<Slot>().swap(m_slots);
}

uint32_t StringPool::append(std::string_view s, uint32_t hash) {
    if (m_entries.size() >= std::numeric_limits<uint32_t>::max() - 1)
        throw std::length_error("more than 4 billion texts");
    const auto id = static_cast<uint32_t>(m_entries.size());
    m_entries.push_back({store(s), static_cast<uint32_t>(s.size()), hash});
    return id;
}

uint32_t StringPool::add(std::string_view s) {
    if (s.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("text longer than 4 GB");
    dropIndex();
    return append(s, 0);
}

uint32_t StringPool::hash(std::string_view s) {
    return hashText(s);
}

uint32_t StringPool::intern(std::string_view s, uint32_t h) {
    if (s.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("text longer than 4 GB");
    if (m_slots.empty()) {
        size_t slots = 64;
        while (slots < 2 * (m_entries.size() + 1)) slots *= 2;
        rehash(slots);
    }
    size_t mask = m_slots.size() - 1;
    size_t i = h & mask;
    for (; m_slots[i].id1 != 0; i = (i + 1) & mask) {
        if (m_slots[i].hash != h) continue;
        const Entry& e = m_entries[m_slots[i].id1 - 1];
        if (e.size == s.size() && std::memcmp(e.data, s.data(), s.size()) == 0)
            return m_slots[i].id1 - 1;
    }
    const uint32_t id = append(s, h);
    m_hashed = m_entries.size();
    // Kept at most half full: probes stay short even when every text is new.
    if (2 * m_entries.size() > m_slots.size()) {
        rehash(m_slots.size() * 2);
    } else {
        m_slots[i] = {id + 1, h};
    }
    return id;
}

}  // namespace tandorel::sheet
