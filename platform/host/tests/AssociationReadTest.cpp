/*
 * Walks the database with get_ent_assoc until it reports no more, checking that the live
 * associations of one operation come back in storing order.
 */
#include "HostFixture.h"

namespace {

class AssociationReadTest : public HostFixture {
protected:
    static ent StoreAssociation(long opId) {
        ent record{};
        record.type = ASSOC_ID;
        record.u.as.op_idn = static_cast<std::int32_t>(opId);
        return Store(record);
    }
};

TEST_F(AssociationReadTest, ReadsOnlyTheOperationsAssociationsInOrder) {
    const long a = StoreAssociation(5).id;
    StoreLine({0, 0, 0}, {1, 0, 0});
    StoreAssociation(6);
    const ent deleted = StoreAssociation(5);
    const long b = StoreAssociation(5).id;
    // Ids run 1 to 5 here and id 4 also belongs to operation 5, so only its deletion keeps it out
    // of the expected {1, 5}.
    ASSERT_EQ(delete_ent(deleted.eptr, false, false, false, nullptr, false), 0);

    std::vector<long> read;
    DB_LIST_ENT* cursor = db_start;
    DB_LIST_ENT* found = nullptr;
    ent out{};
    bool ok = true;
    for (;;) {
        get_ent_assoc(&cursor, &found, out, 5, ok);
        if (!ok)
            break;
        EXPECT_EQ(found, out.eptr);
        read.push_back(out.id);
    }
    EXPECT_EQ(read, (std::vector<long>{a, b}));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(cursor, nullptr);
}

} // namespace
