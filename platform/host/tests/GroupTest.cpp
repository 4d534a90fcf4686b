/*
 * Checks that the main group list gives distinct ids, finds groups by them, answers null for an id
 * it never gave out, and is empty after a reset.
 */
#include "HostFixture.h"

namespace {

using GroupTest = HostFixture;

TEST_F(GroupTest, MainListHandsOutIdsInOrderAndEmptiesAtReset) {
    TpGrpList& groups = TpMainGrpMgr.GetMainGrpList();
    const long first = groups.Add(u"Supports");
    const long second = groups.Add(u"Part");
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_NE(first, second);
    ASSERT_NE(groups.GroupByID(second), nullptr);
    EXPECT_EQ(groups.GroupByID(second)->name, u"Part");
    EXPECT_EQ(groups.GroupByID(second + 1), nullptr);
    HostTest::Reset();
    EXPECT_EQ(groups.size(), 0u);
    EXPECT_EQ(groups.GroupByID(first), nullptr);
}

} // namespace
