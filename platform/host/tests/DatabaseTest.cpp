/*
 * Exercises the entity database: storing, walking, rewriting, blanking and deleting records, and
 * the selection bits they carry. Entities form a doubly linked list between db_start and db_end,
 * so tests list the ids once forwards through get_raw_ent and once backwards over the `prev` links
 * to catch a link mended on one side only. Ids count up from 1 and are not reused, which lets the
 * tests expect fixed numbers.
 */
#include "HostFixture.h"

#include <vector>

namespace {

using DatabaseTest = HostFixture;

// Goes through the host's own walk, so types outside the mask are left out. `ok` is checked before
// the id is taken, since the call that ends the walk delivers no entity.
std::vector<long> IdsByWalk() {
    std::vector<long> ids;
    DB_LIST_ENT* cursor = db_start;
    DB_LIST_ENT* found = nullptr;
    ent scratch{};
    for (bool ok = true; ok;) {
        get_raw_ent(false, &cursor, &found, scratch, 1, 0x1F1FFF, ok);
        if (ok)
            ids.push_back(scratch.id);
    }
    return ids;
}

// Follows the raw links without a type mask. In a node `eptr` points to the record, while in a
// record it points to the node.
std::vector<long> IdsBackwards() {
    std::vector<long> ids;
    for (const DB_LIST_ENT* node = db_end; node; node = node->prev)
        ids.push_back(node->eptr->id);
    return ids;
}

TEST_F(DatabaseTest, EmptyDatabaseHasNoEnds) {
    EXPECT_EQ(db_start, nullptr);
    EXPECT_EQ(db_end, nullptr);
    EXPECT_TRUE(IdsByWalk().empty());
}

TEST_F(DatabaseTest, StoreHandsOutIdsInOrderAndLinksAtTheEnd) {
    const ent a = StorePoint({1, 2, 3});
    const ent b = StoreLine({0, 0, 0}, {1, 0, 0});
    const ent c = StorePoint({4, 5, 6});
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(b.id, 2);
    EXPECT_EQ(c.id, 3);
    EXPECT_EQ(db_start, a.eptr);
    EXPECT_EQ(db_end, c.eptr);
    EXPECT_EQ(c.eptr->prev, b.eptr);
    EXPECT_EQ(IdsByWalk(), (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(IdsBackwards(), (std::vector<long>{3, 2, 1}));

    ent stored{};
    ASSERT_EQ(get_ent_from_eptr(b.eptr, stored), 0);
    EXPECT_EQ(stored.type, L_ID);
    EXPECT_EQ(stored.color, 3);
    EXPECT_EQ(stored.level, 7);
    EXPECT_EQ(stored.u.li.e2.x, 1.0);
    EXPECT_TRUE(sel_bit_is_on(stored, ALIVE_BIT));
}

TEST_F(DatabaseTest, WalkSkipsTypesOutsideTheMaskAndSelectedOnlyNeedsTheBit) {
    StorePoint({0, 0, 0});
    ent association{};
    // Takes id 2 but lies outside the walk's mask, hence the gap in {1, 3}.
    association.type = ASSOC_ID;
    Store(association);
    ent line = StoreLine({0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(IdsByWalk(), (std::vector<long>{1, 3}));

    sel_bit_turn_on(line, 4);
    // Setting the bit changes only the local copy; the walk sees it after the rewrite.
    ASSERT_EQ(rewrite_ent(line, 0), 0);
    DB_LIST_ENT* cursor = db_start;
    DB_LIST_ENT* found = nullptr;
    ent out{};
    bool ok = false;
    get_raw_ent(true, &cursor, &found, out, 4, 0x1F1FFF, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(out.id, 3);
    EXPECT_EQ(found, line.eptr);
    // The line is the last node, so the cursor is already null although this call succeeded. The
    // next call then reports the end and clears `found`.
    EXPECT_EQ(cursor, nullptr);
    get_raw_ent(true, &cursor, &found, out, 4, 0x1F1FFF, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(found, nullptr);
}

TEST_F(DatabaseTest, DeleteUnlinksFirstMiddleAndLastNodes) {
    std::vector<ent> stored;
    for (int i = 0; i < 5; ++i)
        stored.push_back(StorePoint({double(i), 0, 0}));
    bool done = false;
    // Takes out a middle, the first and the last node, ids 3, 1 and 5, as each mends different
    // links; 2 and 4 remain.
    EXPECT_EQ(delete_ent(stored[2].eptr, true, false, false, &done, true), 0);
    EXPECT_TRUE(done);
    EXPECT_EQ(delete_ent(stored[0].eptr, true, false, false, nullptr, true), 0);
    EXPECT_EQ(delete_ent(stored[4].eptr, true, false, false, nullptr, true), 0);
    EXPECT_EQ(IdsByWalk(), (std::vector<long>{2, 4}));
    EXPECT_EQ(IdsBackwards(), (std::vector<long>{4, 2}));
    EXPECT_EQ(HostTest::DeletedEntityCount(), 3u);

    // A deleted node reads as gone, and deleting it again is refused.
    ent out{};
    EXPECT_NE(get_ent_from_eptr(stored[2].eptr, out), 0);
    EXPECT_NE(delete_ent(stored[2].eptr, true, false, false, &done, true), 0);
    // `done` was true from the first deletion, so the refused call must have written false.
    EXPECT_FALSE(done);
    EXPECT_NE(rewrite_ent(stored[2], 0), 0);

    EXPECT_EQ(delete_ent(stored[1].eptr, true, false, false, nullptr, true), 0);
    EXPECT_EQ(delete_ent(stored[3].eptr, true, false, false, nullptr, true), 0);
    EXPECT_EQ(db_start, nullptr);
    EXPECT_EQ(db_end, nullptr);
    // Five ids were handed out, and emptying the database does not start the count again.
    EXPECT_EQ(StorePoint({}).id, 6);
}

TEST_F(DatabaseTest, BlankingKeepsTheEntity) {
    const ent point = StorePoint({});
    // With these flags the call succeeds but the entity stays in the walk and is not counted as
    // deleted.
    EXPECT_EQ(delete_ent(point.eptr, true, true, true, nullptr, false), 0);
    EXPECT_EQ(IdsByWalk(), std::vector<long>{1});
    EXPECT_EQ(HostTest::DeletedEntityCount(), 0u);
}

TEST_F(DatabaseTest, UnknownNodesAreRefused) {
    // A node the host never linked; it has to be recognised as unknown rather than followed.
    DB_LIST_ENT foreign{};
    ent out{};
    EXPECT_NE(get_ent_from_eptr(nullptr, out), 0);
    EXPECT_NE(get_ent_from_eptr(&foreign, out), 0);
    EXPECT_NE(delete_ent(&foreign, true, false, false, nullptr, true), 0);
    ent record{};
    record.eptr = &foreign;
    EXPECT_NE(rewrite_ent(record, 0), 0);
}

TEST_F(DatabaseTest, RewriteNeedsTheRecordsOwnIdAndNode) {
    ent first = StorePoint({});
    ent second = StorePoint({});
    first.color = 99;
    EXPECT_EQ(rewrite_ent(first, 0), 0);
    ent out{};
    ASSERT_EQ(get_ent_from_eptr(first.eptr, out), 0);
    EXPECT_EQ(out.color, 99);
    // The record keeps its id 2 but now names the node of id 1. Accepting it would overwrite
    // another entity.
    second.eptr = first.eptr;
    EXPECT_NE(rewrite_ent(second, 0), 0);
}

TEST_F(DatabaseTest, ScriptedStoreFailureStoresNothing) {
    // The 1 lets one store pass first, so the failure hits the second.
    HostTest::FailCall(HostTest::HostCall::StoreEnt, 1);
    StorePoint({});
    ent record{};
    bool ok = true;
    DB_LIST_ENT* node = nullptr;
    store_ent(record, &node, 1, 0, 0, main_attrib, ok, true);
    EXPECT_FALSE(ok);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(record.id, 0);
    // The failed store used up no id, yet it is counted among the three calls below.
    EXPECT_EQ(StorePoint({}).id, 2);
    EXPECT_EQ(HostTest::CallCount(HostTest::HostCall::StoreEnt), 3);
}

// Needs no database, as the bits live in the record itself.
TEST(SelectionBitsTest, BitsOutsideTheMapAreNeverOn) {
    ent record{};
    for (const int bit : {0, 1, 14, 256, kSelectionBitCount - 1}) {
        sel_bit_turn_on(record, bit);
        EXPECT_TRUE(sel_bit_is_on(record, bit)) << bit;
        sel_bit_turn_off(record, bit);
        EXPECT_FALSE(sel_bit_is_on(record, bit)) << bit;
    }
    // Just below, just above and far beyond the map: turning such a bit on must be ignored.
    for (const int bit : {-1, kSelectionBitCount, 100000}) {
        sel_bit_turn_on(record, bit);
        EXPECT_FALSE(sel_bit_is_on(record, bit)) << bit;
    }
    // A set byte here would mean that a valid bit was not cleared or that an invalid one landed
    // inside the map.
    for (const unsigned char byte : record.sel)
        EXPECT_EQ(byte, 0);
}

} // namespace
