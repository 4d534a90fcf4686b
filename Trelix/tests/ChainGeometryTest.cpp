/*
 * Runs ChainGeometry on small sets of stored lines, a spline and a point, and compares the chain
 * it builds with the expected entity ids and directions. Each test stores its entities first,
 * passes their ids on, and reads a resulting chain back through HostTest::ChainEntries. A returned
 * chain belongs to the test, which gives it back with free_chain. Other tests look at what the
 * host recorded about the chain and at host calls made to fail.
 */
#include "HostSessionFixture.h"

#include "hostmiscfncs.h"

namespace {

using HostTest::ChainEntry;
using HostTest::HostCall;

class ChainGeometryTest : public HostSessionFixture {};

constexpr long kUnreadable = -1;

TEST_F(ChainGeometryTest, JoinsEachEntityWhereItContinuesTheChain) {
    struct Line {
        p_3d from;
        p_3d to;
    };
    // Ends at (0, 0, 0) and (1, 0, 0) for the first line; the others are named by what they meet.
    const std::vector<Line> lines = {
        {{0, 0, 0}, {1, 0, 0}},   // 0: the first
        {{1, 0, 0}, {2, 0, 0}},   // 1: starts at the first's end
        {{3, 0, 0}, {2, 0, 0}},   // 2: ends at line 1's end
        {{0, 1, 0}, {0, 0, 0}},   // 3: ends at the first's start
        {{0, 1, 0}, {0, 2, 0}},   // 4: starts at line 3's start
        {{5, 5, 0}, {6, 5, 0}},   // 5: touches nothing
        {{1.5, 0, 0}, {3, 0, 0}}, // 6: 0.5 from the first's end
        {{1.25, 0, 0}, {3, 0, 0}} // 7: 0.25 from the first's end
    };
    struct Case {
        const char* what;
        std::vector<long> order; // indices into lines, or kUnreadable
        bool reverse;
        std::vector<ChainEntry> entries; // entity index and direction
        double ncTol = 0.0001;
    };
    const Case cases[] = {
        {"at the end, then reversed at the end", {0, 1, 2}, false, {{0, 0}, {1, 0}, {2, 1}}},
        {"at the start, then reversed at the start", {0, 3, 4}, false, {{4, 1}, {3, 0}, {0, 0}}},
        {"at both ends", {0, 3, 1}, false, {{3, 0}, {0, 0}, {1, 0}}},
        {"untouched entity left out", {0, 5, 1}, false, {{0, 0}, {1, 0}}},
        {"unreadable id ends the chain", {0, kUnreadable, 1}, false, {{0, 0}}},
        {"reversed", {0, 1}, true, {{1, 1}, {0, 1}}},
        {"gap of exactly nc_tol not joined", {0, 6}, false, {{0, 0}}, 0.5},
        {"gap within nc_tol joined", {0, 7}, false, {{0, 0}, {7, 0}}, 0.5},
    };
    for (const Case& c : cases) {
        Restart();
        HostTest::SetTolerances(0.00005, c.ncTol, 0.001);
        std::vector<long> entityIds;
        for (const Line& line : lines)
            entityIds.push_back(StoreLine(line.from, line.to).id);
        std::vector<long> ids;
        for (const long index : c.order)
            ids.push_back(index == kUnreadable ? entityIds.back() + 100 : entityIds[index]);
        CHAIN* chain = ChainGeometry(ids, c.reverse);
        ASSERT_NE(chain, nullptr) << c.what;
        std::vector<ChainEntry> expected;
        // The table keeps indices in entityId. They are exchanged for host ids here, since those
        // are known only after storing.
        for (const ChainEntry& e : c.entries)
            expected.push_back({entityIds[e.entityId], e.rev});
        EXPECT_EQ(HostTest::ChainEntries(chain), expected) << c.what;
        free_chain(&chain);
    }
}

TEST_F(ChainGeometryTest, EntityWithoutEndPointsIsLeftOut) {
    const long first = StoreLine({0, 0, 0}, {1, 0, 0}).id;
    // Only the type is set. The spline is passed over and the next line still joins the first at
    // (1, 0, 0).
    ent spline{};
    spline.type = S_ID;
    const long splineId = Store(spline).id;
    const long next = StoreLine({1, 0, 0}, {2, 0, 0}).id;
    CHAIN* chain = ChainGeometry({first, splineId, next}, false);
    EXPECT_EQ(HostTest::ChainEntries(chain), (std::vector<ChainEntry>{{first, 0}, {next, 0}}));
    free_chain(&chain);
}

TEST_F(ChainGeometryTest, ChainIsRecordedUnderThisSourceAndLeftOpen) {
    const long id = StorePoint({0, 0, 0}).id;
    CHAIN* chain = ChainGeometry({id}, false);
    ASSERT_NE(chain, nullptr);
    const auto recorded = HostTest::RecordedChains();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].sourceFile, "Trelix/hostmiscfncs.cpp");
    EXPECT_EQ(recorded[0].function, "ChainGeometry");
    EXPECT_EQ(recorded[0].line, 474);
    EXPECT_FALSE(recorded[0].open);
    free_chain(&chain);
}

TEST_F(ChainGeometryTest, NullWithoutAFirstEntityOrWhenTheHostFails) {
    const long first = StoreLine({0, 0, 0}, {1, 0, 0}).id;
    const long next = StoreLine({1, 0, 0}, {2, 0, 0}).id;
    EXPECT_EQ(ChainGeometry({}, false), nullptr);
    // No entity has the id next + 1. A bad first id gives null even though a usable one follows,
    // and nothing has been recorded by then.
    EXPECT_EQ(ChainGeometry({next + 1, first}, false), nullptr);
    EXPECT_EQ(ChainGeometry({0, first}, false), nullptr);
    EXPECT_TRUE(HostTest::RecordedChains().empty());
    HostTest::FailCall(HostCall::RecordBoundariesAddChain);
    EXPECT_EQ(ChainGeometry({first, next}, false), nullptr);
    HostTest::FailCall(HostCall::AddCurveToChain);
    EXPECT_EQ(ChainGeometry({first, next}, false), nullptr); // the created chain is freed
}

TEST_F(ChainGeometryTest, LaterAdditionsThatFailAreNotFatal) {
    const long first = StoreLine({0, 0, 0}, {1, 0, 0}).id;
    const long next = StoreLine({1, 0, 0}, {2, 0, 0}).id;
    // The 1 lets one addition succeed, so the first line is in the chain when adding the second
    // fails.
    HostTest::FailCall(HostCall::AddCurveToChain, 1);
    CHAIN* chain = ChainGeometry({first, next}, false);
    EXPECT_EQ(HostTest::ChainEntries(chain), (std::vector<ChainEntry>{{first, 0}}));
    free_chain(&chain);
}

} // namespace
