#include "sheet/string_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tandorel::sheet::StringPool;

TEST(StringPool, EqualTextsShareAnIdAndDistinctTextsDoNot) {
    StringPool pool;
    const std::vector<std::string> texts = {
        "",         "6901234567892",       "6901234567892 ",
        "可口可乐", "可口可乐500ml",       std::string("a\0b", 3),
        "a",        std::string(5000, 'x')};
    std::vector<uint32_t> ids;
    for (const auto& t : texts) ids.push_back(pool.intern(t));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(pool.get(ids[i]), texts[i]) << i;
        EXPECT_EQ(pool.intern(texts[i]), ids[i]) << i;
        EXPECT_EQ(pool.get(ids[i]).data()[texts[i].size()], '\0') << i;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
    }
    EXPECT_EQ(pool.size(), texts.size());
}

// A store export: every code distinct, so the pool grows through many rehashes and
// blocks. Views taken early must survive all of it, and every text keep its own id.
TEST(StringPool, ManyDistinctTextsKeepTheirIdsAndViewsThroughGrowth) {
    StringPool pool;
    pool.intern("first");
    const std::string_view early = pool.get(0);
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const std::string code = std::to_string(6900000000000LL + i * 7919LL);
        ASSERT_EQ(pool.intern(code), static_cast<uint32_t>(i + 1));
    }
    EXPECT_EQ(early, "first");
    EXPECT_EQ(pool.size(), static_cast<size_t>(n + 1));
    for (int i = 0; i < n; i += 997)
        EXPECT_EQ(pool.intern(std::to_string(6900000000000LL + i * 7919LL)),
                  static_cast<uint32_t>(i + 1));
    EXPECT_EQ(pool.size(), static_cast<size_t>(n + 1));
}

TEST(StringPool, ReserveAndDroppedIndexChangeNothingVisible) {
    StringPool pool;
    const uint32_t a = pool.intern("货架A-01");
    pool.reserve(100000, 4 << 20);
    EXPECT_EQ(pool.intern("货架A-01"), a);
    for (int i = 0; i < 1000; ++i) pool.intern("货架B-" + std::to_string(i));
    pool.dropIndex();
    // Reserving without an index (a second string table in one file) once looped forever.
    pool.reserve(1000, 1 << 16);
    EXPECT_EQ(pool.get(a), "货架A-01");
    EXPECT_EQ(pool.intern("货架B-999"), a + 1000);
    EXPECT_EQ(pool.intern("货架A-01"), a);
    EXPECT_EQ(pool.intern("货架A-02"), a + 1001);
    EXPECT_EQ(pool.size(), 1002u);
}

// A file's string table goes in with add(); texts interned afterwards find those ids, and
// a text the table held twice is found under its first id.
TEST(StringPool, AddedTextsAreFoundByLaterInterns) {
    StringPool pool;
    EXPECT_EQ(pool.intern("合计"), 0u);
    EXPECT_EQ(pool.add("6901234567892"), 1u);
    EXPECT_EQ(pool.add("可口可乐"), 2u);
    EXPECT_EQ(pool.add("6901234567892"), 3u);
    EXPECT_EQ(pool.add("合计"), 4u);
    EXPECT_EQ(pool.get(3), "6901234567892");
    EXPECT_EQ(pool.intern("6901234567892"), 1u);
    EXPECT_EQ(pool.intern("合计"), 0u);
    EXPECT_EQ(pool.intern("可口可乐"), 2u);
    EXPECT_EQ(pool.intern("雪碧"), 5u);
    EXPECT_EQ(pool.size(), 6u);
}

}  // namespace
