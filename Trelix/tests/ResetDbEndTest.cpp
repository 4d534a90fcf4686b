/*
 * Cuts the host's entity database back to a chosen node and checks which entities survive. Every
 * case stores five points in a fresh database, deletes the third, passes one kind of node to
 * ResetDbEnd and compares the remaining ids in order. A live node keeps itself and what came
 * before it, null empties the database, and a deleted or foreign node changes nothing.
 */
#include "HostSessionFixture.h"

#include "hostmiscfncs.h"

namespace {

class ResetDbEndTest : public HostSessionFixture {};

TEST_F(ResetDbEndTest, DeletesWhatWasStoredAfterTheKeptNode) {
    enum class Keep { Last, Middle, Null, Deleted, Foreign };
    struct Case {
        const char* what;
        Keep keep;
        std::size_t left;
    };
    for (const Case c :
         {Case{"db_end", Keep::Last, 4}, Case{"a node within", Keep::Middle, 2}, Case{"null", Keep::Null, 0},
          Case{"deleted node", Keep::Deleted, 4}, Case{"no node of the database", Keep::Foreign, 4}}) {
        Restart();
        std::vector<long> ids;
        std::vector<DB_LIST_ENT*> nodes;
        for (int i = 0; i < 5; ++i) {
            const ent record = StorePoint({double(i), 0, 0});
            ids.push_back(record.id);
            nodes.push_back(record.eptr);
        }
        ASSERT_EQ(delete_ent(nodes[2], false, false, false, nullptr, false), 0);
        DB_LIST_ENT foreign{};
        // Chosen after the setup because db_end moves with each stored point.
        DB_LIST_ENT* keep = c.keep == Keep::Last      ? db_end
                            : c.keep == Keep::Middle  ? nodes[1]
                            : c.keep == Keep::Null    ? nullptr
                            : c.keep == Keep::Deleted ? nodes[2]
                                                      : &foreign;
        ResetDbEnd(keep);
        std::vector<long> left;
        for (const ent& record : HostTest::DatabaseEntities())
            left.push_back(record.id);
        const std::vector<long> survivors{ids[0], ids[1], ids[3], ids[4]};
        // Survivors are always a leading part of the list; keeping nodes[1] leaves the first two
        // ids.
        EXPECT_EQ(left, std::vector<long>(survivors.begin(), survivors.begin() + c.left)) << c.what;
    }
}

} // namespace
