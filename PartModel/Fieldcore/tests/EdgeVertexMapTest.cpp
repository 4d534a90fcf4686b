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
}

} // namespace
