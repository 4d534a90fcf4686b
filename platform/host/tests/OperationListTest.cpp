/*
 * Checks that operations live both in the main operation list and as entities in the database.
 * Tests add operations, read them back by id from either side, and write changes through
 * UpdateListAndDB, which has to keep the two in step.
 */
#include "HostFixture.h"

#include <string>

namespace {

using OperationListTest = HostFixture;

TEST_F(OperationListTest, OperationsAreEntitiesWithTheirRecord) {
    auto& list = TpMainOpMgr.GetMainOpList();
    operation op{};
    op.op_idn = 12;
    std::u16string(u"QUBA outline additive travel path").copy(op.type_text, 59);
    // A requested id is kept while it is free. The second request for 12 gets 13, and an id of 0
    // asks for the next one, 14.
    EXPECT_EQ(list.Add(op), 12);
    EXPECT_EQ(list.Add(op), 13); // the id is taken already
    op.op_idn = 0;
    EXPECT_EQ(list.Add(op), 14);
    EXPECT_EQ(list.size(), 3u);

    ent record{};
    ASSERT_TRUE(list.DatabaseRetrieve(12, record, false, true));
    EXPECT_EQ(record.type, OP_ID);
    EXPECT_EQ(record.u.op.op_idn, 12);
    EXPECT_EQ(std::u16string(record.u.op.type_text), u"QUBA outline additive travel path");
    EXPECT_FALSE(list.DatabaseRetrieve(99, record, false, true));
    EXPECT_EQ(list.OpByID(99), nullptr);
}

TEST_F(OperationListTest, UpdateWritesTheListAndTheDatabase) {
    auto& list = TpMainOpMgr.GetMainOpList();
    operation op{};
    const long id = list.Add(op);
    ent record{};
    ASSERT_TRUE(list.DatabaseRetrieve(id, record, false, true));
    // One changed field is read back through the list and the other through the database, so both
    // copies are shown to be written.
    record.u.op.kind = 7;
    record.u.op.geo_count = 2;
    ASSERT_TRUE(list.UpdateListAndDB(record, true, true));
    EXPECT_EQ(list.OpByID(id)->kind, 7);
    ent again{};
    ASSERT_TRUE(list.DatabaseRetrieve(id, again, false, true));
    EXPECT_EQ(again.u.op.geo_count, 2);

    // Carries the id of a listed operation but is a point entity; a matching id alone must not let
    // it overwrite the operation.
    ent stranger = StorePoint({});
    stranger.u.op.op_idn = static_cast<std::int32_t>(id);
    EXPECT_FALSE(list.UpdateListAndDB(stranger, true, true));
}

TEST_F(OperationListTest, ResetClearsTheCurrentOperationAndTheList) {
    cur_op.op_idn = 5;
    TpMainOpMgr.GetMainOpList().Add(cur_op);
    HostTest::Reset();
    EXPECT_EQ(cur_op.op_idn, 0);
    EXPECT_EQ(TpMainOpMgr.GetMainOpList().size(), 0u);
    EXPECT_EQ(db_start, nullptr);
}

} // namespace
