// The map from a crossed grid edge to its vertex.
#include "EdgeVertexMap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Fieldcore::EdgeVertexMap;

TEST(EdgeVertexMap, FindsEveryEntryAcrossGrowth) {
    EdgeVertexMap map;
    EXPECT_EQ(map.find(0, 1), EdgeVertexMap::kNotFound);
    constexpr std::uint64_t kEntries = 20000;
    for (std::uint64_t n = 0; n < kEntries; ++n) {
        map.insert(n * 7, n * 7 + 101, n);
    }
    EXPECT_EQ(map.size(), kEntries);
    for (std::uint64_t n = 0; n < kEntries; ++n) {
        ASSERT_EQ(map.find(n * 7, n * 7 + 101), n);
    }
    EXPECT_EQ(map.find(7, 7 + 100), EdgeVertexMap::kNotFound);
    EXPECT_EQ(map.find(7 + 101, 7), EdgeVertexMap::kNotFound);

    // Cleared, it keeps nothing and takes new entries, also ones with old keys.
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.find(0, 101), EdgeVertexMap::kNotFound);
    map.insert(7, 108, 5);
    EXPECT_EQ(map.find(7, 108), 5u);
    EXPECT_EQ(map.find(14, 115), EdgeVertexMap::kNotFound);
}

} // namespace
