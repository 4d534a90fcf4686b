/*
 * Looks up database entities by id and checks both the answer and the record handed back. The last
 * argument of GetEntFromId picks the kind: -1 finds ordinary entities, another value finds
 * associations of that operation. Each test stores its entities through the fixture first, then
 * compares the result with what the host holds.
 */
#include "HostSessionFixture.h"

#include "hostmiscfncs.h"

#include <cstring>

namespace {

class GetEntFromIdTest : public HostSessionFixture {
protected:
    static ent StoreAssociation(long opId, long entityId) {
        ent record{};
        record.type = ASSOC_ID;
        record.u.as.op_idn = static_cast<std::int32_t>(opId);
        record.u.as.ent_idn = static_cast<std::int32_t>(entityId);
        return Store(record);
    }

    // Compares raw bytes, padding included, so a lookup has to clear the whole record and not just
    // its named fields.
    static bool AllZero(const ent& record) {
        static const ent zero{};
        return std::memcmp(&record, &zero, sizeof record) == 0;
    }

    // A record full of junk, so that a lookup that leaves it untouched shows.
    static ent Junk() {
        ent record;
        std::memset(&record, 0xAB, sizeof record);
        return record;
    }
};

TEST_F(GetEntFromIdTest, FailuresLeaveTheRecordAllZero) {
    ent out = Junk();
    EXPECT_FALSE(GetEntFromId(1, out, -1)) << "empty database";
    EXPECT_TRUE(AllZero(out));

    const ent line = StoreLine({0, 0, 0}, {1, 0, 0});
    const ent assoc = StoreAssociation(5, line.id);
    struct Case {
        const char* what;
        long id;
        long association;
    };
    // Each id fails for one reason. The association has operation 5, so asking for 6 misses it
    // although the id exists.
    for (const Case c : {Case{"id 0", 0, -1}, Case{"missing id", assoc.id + 10, -1},
                         Case{"association read as ordinary", assoc.id, -1},
                         Case{"ordinary read as association", line.id, 5},
                         Case{"association of another operation", assoc.id, 6}}) {
        // Filled with junk again for each case, since the zeros of the case before would hide a
        // record left untouched.
        out = Junk();
        EXPECT_FALSE(GetEntFromId(c.id, out, c.association)) << c.what;
        EXPECT_TRUE(AllZero(out)) << c.what;
    }
}

TEST_F(GetEntFromIdTest, FindsOrdinaryAndAssociationEntitiesWhole) {
    StorePoint({1, 2, 3});
    const ent line = StoreLine({0, 0, 0}, {1, 0, 0});
    StoreAssociation(6, line.id);
    const ent assoc = StoreAssociation(5, line.id);
    // Stored behind both associations, so the search has to pass over them to reach it.
    const ent last = StorePoint({4, 5, 6});

    ent out = Junk();
    ASSERT_TRUE(GetEntFromId(line.id, out, -1));
    EXPECT_EQ(std::memcmp(&out, line.eptr->eptr, sizeof out), 0);
    ASSERT_TRUE(GetEntFromId(last.id, out, -1));
    EXPECT_EQ(std::memcmp(&out, last.eptr->eptr, sizeof out), 0);
    ASSERT_TRUE(GetEntFromId(assoc.id, out, 5));
    EXPECT_EQ(std::memcmp(&out, assoc.eptr->eptr, sizeof out), 0);
}

TEST_F(GetEntFromIdTest, FirstMatchWins) {
    const ent first = StorePoint({1, 0, 0});
    const ent second = StorePoint({2, 0, 0});
    // The change goes through the pointer into the host's own record; changing the local copy
    // would leave the database without a duplicate.
    second.eptr->eptr->id = first.id; // the host's record, given a clashing id
    ent out{};
    ASSERT_TRUE(GetEntFromId(first.id, out, -1));
    EXPECT_EQ(out.eptr, first.eptr);
    EXPECT_EQ(out.u.pt.pt.x, 1.0);
}

TEST_F(GetEntFromIdTest, DeletedEntitiesAreNotFound) {
    const ent point = StorePoint({1, 0, 0});
    StorePoint({2, 0, 0});
    ASSERT_EQ(delete_ent(point.eptr, false, false, false, nullptr, false), 0);
    ent out{};
    EXPECT_FALSE(GetEntFromId(point.id, out, -1));
}

} // namespace
