// Arrays and blocks the host owns and hands to its callers: NC record buffers, chain node arrays and the
// data of copious-data entities.
#include "HostFixture.h"

#include "host/HostMill.h"

#include <cstring>

namespace {

using HostBufferTest = HostFixture;
using HostTest::HostCall;

TEST_F(HostBufferTest, NcBufferHoldsTheSetNumberOfRecordsUntilReset) {
    void* buffer = nullptr;
    long count = 0;
    bool ok = false;
    alloc_nc(1, 96, buffer, count, ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(buffer, nullptr);
    // The default is 2000 records until SetNcBufferRecords changes it; the second argument is the
    // size of one record in bytes.
    EXPECT_EQ(count, 2000);
    std::memset(buffer, 0xAB, 96 * 2000); // writable in full (AddressSanitizer checks)
    void* again = nullptr;
    alloc_nc(1, 96, again, count, ok);
    // Asking again with the same arguments returns the same block, so both pointers refer to one
    // buffer and a write through one shows through the other.
    EXPECT_EQ(again, buffer);
    HostTest::SetNcBufferRecords(119);
    alloc_nc(1, 96, buffer, count, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(count, 119);
    // A record size of zero is refused, and the caller's pointer is cleared instead of keeping the
    // earlier block.
    alloc_nc(1, 0, buffer, count, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(buffer, nullptr);
    HostTest::FailCall(HostCall::AllocNc);
    alloc_nc(1, 96, buffer, count, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(count, 0);
}

TEST_F(HostBufferTest, ChainNodesInChainOrder) {
    const ent a = StoreLine({0, 0, 0}, {1, 0, 0});
    const ent b = StoreLine({1, 0, 0}, {2, 0, 0});
    // The chain names b before a, against the order of storing, so the node array can match only
    // if it follows the chain.
    CHAIN* chain = HostTest::MakeChain({{b.id, 1}, {a.id, 0}});
    DB_LIST_ENT** nodes = nullptr;
    long count = 0;
    chain_to_eptrs(chain, true, nodes, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(nodes[0], b.eptr);
    EXPECT_EQ(nodes[1], a.eptr);
    DB_LIST_ENT** other = nullptr;
    // A null chain gives a null array and a count of zero, which a caller can loop over without a
    // special case.
    chain_to_eptrs(nullptr, true, other, count);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(count, 0);
    HostTest::FailCall(HostCall::ChainToEptrs);
    chain_to_eptrs(chain, true, other, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(nodes[1], a.eptr); // the earlier array is still the host's
    free_chain(&chain);
}

TEST_F(HostBufferTest, CopiousDataKeepsACopyOfThePointBytes) {
    const p_3d points[2] = {{1, 2, 3}, {4, 5, 6}};
    DB_LIST_ENT* node = nullptr;
    bool ok = false;
    make_copious_data_from_pts(7, 2, points, 2, 0.0, 1, 1000000, 1, 40, nullptr, node, ok);
    ASSERT_TRUE(ok);
    ent stored{};
    ASSERT_EQ(get_ent_from_eptr(node, stored), 0);
    EXPECT_EQ(stored.type, CD_ID);
    EXPECT_EQ(stored.u.cd.tag, 7);
    EXPECT_EQ(stored.u.cd.nbytes, 40);
    ASSERT_NE(stored.u.cd.data, nullptr);
    // The entity must hold its own block: the bytes match but the address differs, so the caller's
    // array may go away after the call.
    EXPECT_NE(static_cast<const void*>(stored.u.cd.data), static_cast<const void*>(points));
    EXPECT_EQ(std::memcmp(stored.u.cd.data, points, sizeof points), 0);

    // Starts as the good node, so the final comparison shows that a null array, a negative count
    // and a scripted failure leave the output pointer as it was.
    DB_LIST_ENT* untouched = node;
    make_copious_data_from_pts(7, 2, nullptr, 1, 0.0, 1, 1000000, 1, 24, nullptr, untouched, ok);
    EXPECT_FALSE(ok);
    make_copious_data_from_pts(7, 2, points, -1, 0.0, 1, 1000000, 1, 24, nullptr, untouched, ok);
    EXPECT_FALSE(ok);
    HostTest::FailCall(HostCall::MakeCopiousDataFromPts);
    make_copious_data_from_pts(7, 2, points, 1, 0.0, 1, 1000000, 1, 24, nullptr, untouched, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(untouched, node);
    // The refused calls must not leave half-made entities in the database; the first one remains
    // alone.
    EXPECT_EQ(HostTest::DatabaseEntities().size(), 1u);
}

} // namespace
