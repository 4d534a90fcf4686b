/*
 * Builds chains of curve entries by hand and checks their links, directions, end points, closing
 * and ownership. A chain comes from RecordBoundaries_Add_Chain, grows through add_curve_to_chain
 * at a given position, and is released with free_chain or free_chains. Entries are compared as
 * pairs of entity id and direction, where direction 1 means the curve is run from its end to its
 * start. The live chain count tells whether chains were released.
 */
#include "HostFixture.h"

#include "host/HostCurveSurfGeom.h"

#include <cmath>

namespace {

using ChainTest = HostFixture;
using HostTest::ChainEntry;
using Entries = std::vector<ChainEntry>;

// Expects success but does not stop on failure, in which case the caller gets null. The caller
// owns the chain and has to free it.
CHAIN* NewChain(bool open = true) {
    CHAIN* chain = nullptr;
    EXPECT_EQ(RecordBoundaries_Add_Chain("source.cpp", "Maker", 42, &chain, open), 0);
    return chain;
}

void ExpectPoint(const p_3d& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

TEST_F(ChainTest, NewChainIsRecordedEmptyAndOwnedUntilFreed) {
    CHAIN* chain = NewChain(false);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->start, nullptr);
    EXPECT_EQ(chain->type, 0);
    const auto recorded = HostTest::RecordedChains();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].sourceFile, "source.cpp");
    EXPECT_EQ(recorded[0].function, "Maker");
    EXPECT_EQ(recorded[0].line, 42);
    EXPECT_FALSE(recorded[0].open);
    EXPECT_EQ(HostTest::LiveChainCount(), 1u);
    // Freeing also clears the caller's pointer, so it takes the pointer's address.
    free_chain(&chain);
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(HostTest::LiveChainCount(), 0u);
}

TEST_F(ChainTest, EntriesGoAfterOrBeforeThePosition) {
    const ent a = StoreLine({0, 0, 0}, {1, 0, 0});
    const ent b = StoreLine({1, 0, 0}, {2, 0, 0});
    const ent c = StoreLine({-1, 0, 0}, {0, 0, 0});
    const ent d = StoreLine({5, 0, 0}, {6, 0, 0});
    CHAIN* chain = NewChain();
    CHAIN_ENT* position = nullptr;
    // With a null position the curve goes into the empty chain. Each addition moves `position` to
    // the new entry, which is why b can follow a without setting it again.
    ASSERT_EQ(add_curve_to_chain(a, 0, true, 4, chain, &position, -1), 0);
    ASSERT_EQ(add_curve_to_chain(b, 0, true, 4, chain, &position, -1), 0);
    EXPECT_EQ(position, last_chain_curve(chain));
    CHAIN_ENT* first = chain->start;
    // c's end meets the chain's start, so c runs forward into it.
    ASSERT_EQ(add_curve_to_chain(c, 1, false, 4, chain, &first, -1), 0);
    EXPECT_EQ(first, chain->start);
    // Before the second entry, in the middle of the chain.
    CHAIN_ENT* second = chain->start->next;
    // The second argument names the end of the curve that touches the neighbour, not the
    // direction. Before an entry, end 1 gives direction 0, as for c, and end 0 gives direction 1,
    // so d is listed as {4, 1}.
    ASSERT_EQ(add_curve_to_chain(d, 0, false, 4, chain, &second, -1), 0);
    EXPECT_EQ(HostTest::ChainEntries(chain), (Entries{{3, 0}, {4, 1}, {1, 0}, {2, 0}}));
    EXPECT_EQ(chain->num_curves, 4);
    // Checks that the backward and forward links agree at the tail after the insertions.
    EXPECT_EQ(chain->end->prev->next, chain->end);
    free_chains(&chain);
}

TEST_F(ChainTest, EndpointsFollowTheEntriesDirection) {
    const ent a = StoreLine({0, 0, 0}, {1, 0, 0});
    // Stored against the chain's run: its end (1, 0, 0) meets the end of a, so it is run backwards
    // and the chain ends at its start (1, 1, 0).
    const ent b = StoreLine({1, 1, 0}, {1, 0, 0});
    CHAIN* chain = NewChain();
    CHAIN_ENT* position = nullptr;
    add_curve_to_chain(a, 0, true, 4, chain, &position, -1);
    add_curve_to_chain(b, 1, true, 4, chain, &position, -1);
    p_3d start{};
    p_3d end{};
    ASSERT_EQ(chain_endpoint(chain, 0, start), 0);
    ASSERT_EQ(chain_endpoint(chain, 1, end), 0);
    ExpectPoint(start, 0, 0, 0);
    ExpectPoint(end, 1, 1, 0);

    // Reversal turns round both the order and each direction: {1, 0}, {2, 1} becomes {2, 0}, {1,
    // 1}, and the two end points swap.
    reverse_chain(chain);
    EXPECT_EQ(HostTest::ChainEntries(chain), (Entries{{2, 0}, {1, 1}}));
    ASSERT_EQ(chain_endpoint(chain, 0, start), 0);
    ExpectPoint(start, 1, 1, 0);
    ASSERT_EQ(chain_endpoint(chain, 1, end), 0);
    ExpectPoint(end, 0, 0, 0);
    free_chains(&chain);
}

TEST_F(ChainTest, ArcEndsAreTurnedFromTheArcsViewIntoWorld) {
    ent arc{};
    arc.type = A_ID;
    arc.u.ar.c = {1, 2, 3}; // front view: x, then world z, then minus world y
    arc.u.ar.r = 2;
    arc.u.ar.sa = 0;
    arc.u.ar.sw = M_PI / 2;
    arc.u.ar.view = 2;
    p_3d start{};
    p_3d end{};
    ASSERT_TRUE(curve_endpoints(arc, start, end));
    // In the view the arc starts at (1 + 2, 2, 3). World y is minus the third value and world z
    // the second, which gives (3, -3, 2). A quarter turn later (1, 4, 3) becomes (1, -3, 4).
    ExpectPoint(start, 3, -3, 2);
    ExpectPoint(end, 1, -3, 4);
    // An unknown view leaves no way to turn the arc into world coordinates, so the call fails, as
    // it does for a surface.
    arc.u.ar.view = 99;
    EXPECT_FALSE(curve_endpoints(arc, start, end));
    ent surface{};
    surface.type = SURF_ID;
    EXPECT_FALSE(curve_endpoints(surface, start, end));
}

TEST_F(ChainTest, ClosedWhenTheEndsMeetWithinTheTolerance) {
    const ent a = StoreLine({0, 0, 0}, {1, 0, 0});
    // Ends 0.001 away from the start of a, which is the gap the tolerances below are measured
    // against.
    const ent b = StoreLine({1, 0, 0}, {0, 0.001, 0});
    CHAIN* chain = NewChain();
    CHAIN_ENT* position = nullptr;
    add_curve_to_chain(a, 0, true, 4, chain, &position, -1);
    add_curve_to_chain(b, 0, true, 4, chain, &position, -1);
    set_chain_closed(chain, 0.01);
    EXPECT_EQ(chain->flags, CHAIN_CLOSED);
    // A gap equal to the tolerance counts as open, and the call also takes back a closed flag set
    // earlier.
    set_chain_closed(chain, 0.001);
    EXPECT_EQ(chain->flags, CHAIN_OPEN);
    free_chains(&chain);
}

TEST_F(ChainTest, AdditionsThatNameNoLiveChainEntityOrEntryAreRefused) {
    ent line = StoreLine({0, 0, 0}, {1, 0, 0});
    CHAIN* chain = NewChain();
    CHAIN* other = NewChain();
    CHAIN_ENT* inOther = nullptr;
    ASSERT_EQ(add_curve_to_chain(line, 0, true, 4, other, &inOther, -1), 0);
    // An entry of another chain is no valid position, even though it is a live one.
    CHAIN_ENT* position = inOther;
    EXPECT_NE(add_curve_to_chain(line, 0, true, 4, chain, &position, -1), 0);
    ent unstored{};
    // Cleared so that the refusals below come from the entity or the chain and not from the
    // position.
    position = nullptr;
    EXPECT_NE(add_curve_to_chain(unstored, 0, true, 4, chain, &position, -1), 0);
    // A chain that RecordBoundaries_Add_Chain did not create is unknown to the host.
    CHAIN foreign{};
    EXPECT_NE(add_curve_to_chain(line, 0, true, 4, &foreign, &position, -1), 0);
    delete_ent(line.eptr, true, false, false, nullptr, true);
    EXPECT_NE(add_curve_to_chain(line, 0, true, 4, chain, &position, -1), 0);
    EXPECT_EQ(chain->start, nullptr);
    p_3d point{};
    // None of the refused additions left an entry, and an empty chain has no end point to give.
    EXPECT_NE(chain_endpoint(chain, 0, point), 0);
    free_chain(&chain);
    free_chain(&other);
}

TEST_F(ChainTest, FreeChainsFreesTheWholeListAndFreeChainOnlyOne) {
    CHAIN* first = NewChain();
    CHAIN* second = NewChain();
    CHAIN* third = NewChain();
    first->next = second;
    second->prev = first;
    second->next = third;
    third->prev = second;
    CHAIN* alone = third;
    // Unlinked before it is freed, because free_chains later follows `next` from the first chain
    // and would otherwise run into freed memory.
    second->next = nullptr;
    free_chain(&alone);
    EXPECT_EQ(HostTest::LiveChainCount(), 2u);
    free_chains(&first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(HostTest::LiveChainCount(), 0u);
    CHAIN* none = nullptr;
    // Freeing nothing is allowed, both as a null chain and as a null address.
    free_chains(&none);
    free_chain(nullptr);
}

TEST_F(ChainTest, ScriptedFailuresCreateAndAddNothing) {
    HostTest::FailCall(HostTest::HostCall::RecordBoundariesAddChain);
    CHAIN* chain = nullptr;
    EXPECT_NE(RecordBoundaries_Add_Chain("f", "g", 1, &chain, true), 0);
    EXPECT_EQ(chain, nullptr);
    chain = NewChain();
    const ent line = StoreLine({0, 0, 0}, {1, 0, 0});
    // Fails the next addition only; repeating it with the same arguments then succeeds.
    HostTest::FailCall(HostTest::HostCall::AddCurveToChain);
    CHAIN_ENT* position = nullptr;
    EXPECT_NE(add_curve_to_chain(line, 0, true, 4, chain, &position, -1), 0);
    EXPECT_EQ(add_curve_to_chain(line, 0, true, 4, chain, &position, -1), 0);
    free_chains(&chain);
}

} // namespace
