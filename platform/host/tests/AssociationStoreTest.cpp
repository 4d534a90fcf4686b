/*
 * Stores association records that tie an operation to an entity and checks what store_ent_assoc
 * keeps, fills in and refuses. SetUp first creates the operation and the solid, because an
 * association is accepted only when both of its ids exist. Accepted records are read back by node
 * and through get_ent_assoc; refused ones must leave the database size unchanged.
 */
#include "HostFixture.h"

namespace {

class AssociationStoreTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        operation op{};
        opId = TpMainOpMgr.GetMainOpList().Add(op);
        solid.type = SOLID_ID;
        solid = Store(solid);
    }

    ent Association(long op, long entity) const {
        ent record{};
        record.type = ASSOC_ID;
        record.color = 9;
        record.level = 4;
        record.u.as.op_idn = static_cast<std::int32_t>(op);
        record.u.as.ent_idn = static_cast<std::int32_t>(entity);
        return record;
    }

    long opId = 0;
    ent solid{};
};

TEST_F(AssociationStoreTest, AnAssociationIsStoredAsItIsWithTheNextId) {
    ent record = Association(opId, solid.id);
    // An arbitrary selection bit set before storing shows that the caller's bits survive, while
    // the alive bit checked below is not set here.
    sel_bit_turn_on(record, 7);
    DB_LIST_ENT* node = nullptr;
    bool ok = false;
    store_ent_assoc(record, &node, ASSOC_KIND_OPERATION_GEOMETRY, ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(record.eptr, node);
    ent stored{};
    ASSERT_EQ(get_ent_from_eptr(node, stored), 0);
    EXPECT_EQ(stored.id, solid.id + 1);
    EXPECT_EQ(stored.color, 9);
    EXPECT_EQ(stored.level, 4);
    EXPECT_TRUE(sel_bit_is_on(stored, 7));
    EXPECT_TRUE(sel_bit_is_on(stored, ALIVE_BIT));
    EXPECT_EQ(stored.u.as.ent_idn, solid.id);

    // The operation's associations are read back through the host's association reader.
    DB_LIST_ENT* cursor = db_start;
    DB_LIST_ENT* found = nullptr;
    ent read{};
    get_ent_assoc(&cursor, &found, read, opId, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(found, node);
    // The cursor has moved past the one association of this operation, so a second read from it
    // must end the walk.
    get_ent_assoc(&cursor, &found, read, opId, ok);
    EXPECT_FALSE(ok);
}

TEST_F(AssociationStoreTest, AnAssociationToNothingOrOfTheWrongTypeIsRefused) {
    struct Case {
        const char* what;
        std::int32_t type;
        long op;
        long entity;
        bool fault;
    };
    // Each row spoils one thing in an otherwise valid request, so a refusal can be put down to
    // that row's cause.
    const Case cases[] = {
        {"not an association", SOLID_ID, opId, solid.id, false},
        {"unknown operation", ASSOC_ID, opId + 1, solid.id, false},
        {"unknown entity", ASSOC_ID, opId, solid.id + 50, false},
        {"no entity", ASSOC_ID, opId, 0, false},
        {"scripted fault", ASSOC_ID, opId, solid.id, true},
    };
    const std::size_t before = HostTest::DatabaseEntities().size();
    for (const Case& c : cases) {
        if (c.fault)
            HostTest::FailCall(HostTest::HostCall::StoreEntAssoc);
        ent record = Association(c.op, c.entity);
        record.type = c.type;
        // Starting from true proves that the refusal itself writes false.
        bool ok = true;
        store_ent_assoc(record, nullptr, ASSOC_KIND_OPERATION_GEOMETRY, ok);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(record.id, 0) << c.what;
    }
    EXPECT_EQ(HostTest::DatabaseEntities().size(), before);
}

} // namespace
