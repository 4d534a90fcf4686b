/*
 * Checks both forms of XformGeo, the one that copies a single entity and the one that takes a list
 * of ids. The tests store source entities, transform them by the fixture's matrix and offset, and
 * look up sources and copies by id in the list that starts at db_start. LastXformSetup shows what
 * the host was given, and FailCall makes the store of a copy fail.
 */
#include "HostSessionFixture.h"

#include "hostmiscfncs.h"

#include <cstring>

namespace {

using HostTest::HostCall;

class XformGeoTest : public HostSessionFixture {
protected:
    // Moves by (1, 2, 3) after turning a quarter about z.
    matrix_33 matrix{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    // Added after the turn: (1, 0, 0) turns to (0, 1, 0) and ends at (1, 3, 3). Adding it first
    // would give (-2, 2, 3), so the order shows in the result.
    HostPoint offset{1, 2, 3};

    // Walks the database list and returns a pointer into it, or null when no node has the id,
    // which IsLive takes to mean that the entity is gone.
    static const ent* Stored(long id) {
        for (const DB_LIST_ENT* node = db_start; node; node = node->next) {
            if (node->eptr->id == id)
                return node->eptr;
        }
        return nullptr;
    }

    static bool IsLive(long id) { return Stored(id) != nullptr; }
};

TEST_F(XformGeoTest, OneEntityGivesTheStoredCopyWithTheCopyBitCleared) {
    const long id = StorePoint({1, 0, 0}).id;
    const long copy = XformGeo(false, id, matrix, offset, XFORM_ROTATE);
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, id);
    const ent* stored = Stored(copy);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->u.pt.pt.x, 1.0);
    EXPECT_EQ(stored->u.pt.pt.y, 3.0);
    EXPECT_EQ(stored->u.pt.pt.z, 3.0);
    EXPECT_FALSE(sel_bit_is_on(*stored, 14));
    EXPECT_TRUE(IsLive(id));
    const HostTest::XformSetup setup = HostTest::LastXformSetup();
    EXPECT_EQ(setup.type, XFORM_ROTATE);
    EXPECT_EQ(std::memcmp(setup.transform.matrix, matrix.m, sizeof matrix.m), 0);
    EXPECT_EQ(setup.transform.offset[2], 3.0);
}

TEST_F(XformGeoTest, OneEntityDeletesTheSourceOnlyWhenAsked) {
    const long id = StoreLine({0, 0, 0}, {1, 0, 0}).id;
    const long copy = XformGeo(true, id, matrix, offset, XFORM_ROTATE);
    ASSERT_NE(copy, 0);
    EXPECT_FALSE(IsLive(id));
    EXPECT_TRUE(IsLive(copy));
}

TEST_F(XformGeoTest, OneEntityFailsOnIdZeroAnUnreadableIdOrAFailedStore) {
    const long id = StorePoint({1, 0, 0}).id;
    // Deletion is requested in all three calls, so a source deleted despite a failure would show
    // at the end.
    EXPECT_EQ(XformGeo(true, 0, matrix, offset, XFORM_ROTATE), 0);
    EXPECT_EQ(XformGeo(true, id + 5, matrix, offset, XFORM_ROTATE), 0);
    EXPECT_EQ(HostTest::LastXformSetup().calls, 0) << "nothing to transform";
    HostTest::FailCall(HostCall::XformStoreEnt);
    EXPECT_EQ(XformGeo(true, id, matrix, offset, XFORM_ROTATE), 0);
    // A count of one means that the failed store left no copy behind.
    EXPECT_EQ(HostTest::DatabaseEntities().size(), 1u);
    EXPECT_TRUE(IsLive(id)) << "a source whose copy failed stays";
}

TEST_F(XformGeoTest, EmptyListSucceedsWithoutIds) {
    // Filled beforehand to show that old entries are dropped.
    std::vector<long> newIds{7, 8};
    EXPECT_EQ(XformGeo(true, {}, newIds, matrix, offset, XFORM_ROTATE), 1);
    EXPECT_TRUE(newIds.empty());
}

TEST_F(XformGeoTest, ListGivesOneEntryPerIdAndZeroForEachFailure) {
    struct Case {
        const char* what;
        bool deleteSources;
        int failStoreAfter; // successful stores before one fails; -1 for none
        bool unreadableSecond;
        // 1 when every id was copied, 0 when one of them failed.
        long result;
    };
    for (const Case c :
         {Case{"all stored", false, -1, false, 1}, Case{"all stored, sources deleted", true, -1, false, 1},
          Case{"unreadable id", true, -1, true, 0}, Case{"failed store", true, 1, false, 0}}) {
        Restart();
        const long a = StorePoint({1, 0, 0}).id;
        const long b = StoreLine({0, 0, 0}, {0, 1, 0}).id;
        const long d = StorePoint({0, 0, 1}).id;
        const std::vector<long> ids{a, c.unreadableSecond ? d + 10 : b, d};
        if (c.failStoreAfter >= 0)
            HostTest::FailCall(HostCall::XformStoreEnt, c.failStoreAfter);
        std::vector<long> newIds;
        EXPECT_EQ(XformGeo(c.deleteSources, ids, newIds, matrix, offset, XFORM_ROTATE), c.result) << c.what;
        ASSERT_EQ(newIds.size(), 3u) << c.what;
        // One setup serves all three ids, also when one of them fails.
        EXPECT_EQ(HostTest::LastXformSetup().calls, 1) << c.what;
        const bool secondFails = c.unreadableSecond || c.failStoreAfter == 1;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Only the second entry may fail: with failStoreAfter 1 the store for a succeeds and
            // the one for b does not, and d is still copied.
            const bool fails = i == 1 && secondFails;
            if (fails) {
                EXPECT_EQ(newIds[i], 0) << c.what;
                continue;
            }
            ASSERT_NE(newIds[i], 0) << c.what << " " << i;
            const ent* stored = Stored(newIds[i]);
            ASSERT_NE(stored, nullptr) << c.what << " " << i;
            EXPECT_FALSE(sel_bit_is_on(*stored, 14)) << c.what << " " << i;
            EXPECT_EQ(IsLive(ids[i]), !c.deleteSources) << c.what << " " << i;
        }
        if (c.failStoreAfter == 1) {
            // The loop skips a failed entry before its check on the sources, so b is checked here.
            EXPECT_TRUE(IsLive(b)) << "a source whose copy failed stays";
        }
    }
}

} // namespace
