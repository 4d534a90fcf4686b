/*
 * Checks how chains are attached to an operation, retrieved from it and removed by type, judged by
 * the chains the operation holds, the log of chain manager calls and the global cur_op. Ownership
 * is the central rule: an attached chain belongs to the operation, a refused one stays with the
 * caller, and retrieved chains are copies that the caller frees. The base fixture compares live
 * chain counts at the end of a test and at each Restart, so a missed free fails the test.
 */
#include "HostSessionFixture.h"

#include "hostmiscfncs.h"

#include "host/HostMill.h"

#include <cstring>
#include <string>

namespace {

using HostTest::ChainEntry;
using HostTest::ChainManagerCall;
using HostTest::HostCall;
using HostTest::OperationChain;

class OperationChainsTest : public HostSessionFixture {
protected:
    void SetUp() override {
        HostSessionFixture::SetUp();
        opId = AddOperation();
        // Four lines end to end along x, from 0 to 1 up to 3 to 4, give four entity ids to tell
        // the chains apart.
        for (int i = 0; i < 4; ++i)
            ids.push_back(StoreLine({double(i), 0, 0}, {double(i + 1), 0, 0}).id);
    }

    // Gives the operation one chain of this type through the entity.
    void Give(long entityId, short type) {
        chain_manager_info request{};
        request.op_idn = static_cast<std::int32_t>(opId);
        request.mode = CHAIN_MGR_ADD;
        request.chains = HostTest::MakeChain({{entityId, 0}});
        bool ok = false;
        chain_manager(request, type, ok);
        // A failing ASSERT returns from this function alone; the calling test carries on.
        ASSERT_TRUE(ok);
    }

    // A recognisable record for cur_op: a helper that overwrites cur_op without restoring it shows
    // up in CurOpIs.
    static operation Marker() {
        operation op{};
        op.op_idn = 999;
        op.kind = 7;
        return op;
    }

    static bool CurOpIs(const operation& op) { return std::memcmp(&cur_op, &op, sizeof op) == 0; }

    long opId = 0;
    std::vector<long> ids;
};

TEST_F(OperationChainsTest, AttachWithoutChainsSucceedsWithoutAskingTheHost) {
    // With no chains the other arguments do not matter: neither the operation id 12345 nor the
    // name of 100 characters, far above the limit, turns the result into a failure.
    EXPECT_TRUE(AttachChainsToOp(nullptr, 12345, L"", 3));
    EXPECT_TRUE(AttachChainsToOp(nullptr, opId, std::wstring(100, L'x'), 3));
    EXPECT_TRUE(HostTest::ChainManagerCalls().empty());
}

TEST_F(OperationChainsTest, AttachHandsTheChainsToTheOperationAndMakesItCurrent) {
    CHAIN* chains = HostTest::MakeChain({{ids[0], 0}, {ids[1], 1}});
    // A second chain is linked in by hand, with next and prev both set, so that a whole list is
    // handed over.
    chains->next = HostTest::MakeChain({{ids[2], 0}});
    chains->next->prev = chains;
    cur_op = Marker();
    ASSERT_TRUE(AttachChainsToOp(chains, opId, L"Outline", 3));
    EXPECT_EQ(HostTest::OperationChains(opId),
              (std::vector<OperationChain>{{3, {{ids[0], 0}, {ids[1], 1}}}, {3, {{ids[2], 0}}}}));
    EXPECT_TRUE(CurOpIs(*TpMainOpMgr.GetMainOpList().OpByID(opId)));
    const auto calls = HostTest::ChainManagerCalls();
    // One manager call takes the whole list; there is not one call per chain.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opId, opId);
    EXPECT_EQ(calls[0].mode, CHAIN_MGR_ADD);
    EXPECT_EQ(calls[0].chainType, 3);
    EXPECT_EQ(calls[0].text, u"Outline");
}

TEST_F(OperationChainsTest, FailedAttachLeavesTheChainsToTheCallerAndCurOpAlone) {
    struct Case {
        const char* what;
        long op;
        bool managerFails;
        std::size_t managerCalls;
    };
    // An unknown operation is turned down before the manager is asked, hence 0 calls; a manager
    // failure is seen after 1 call.
    for (const Case c :
         {Case{"unknown operation", opId + 50, false, 0}, Case{"manager fails", opId, true, 1}}) {
        Restart();
        // Restart has emptied the host, so the operation and the lines from SetUp are gone and
        // both have to be made anew.
        opId = AddOperation();
        const long id = StorePoint({1, 2, 3}).id;
        if (c.managerFails)
            HostTest::FailCall(HostCall::ChainManager);
        CHAIN* chain = HostTest::MakeChain({{id, 0}});
        cur_op = Marker();
        EXPECT_FALSE(AttachChainsToOp(chain, c.op, L"", 3)) << c.what;
        EXPECT_TRUE(CurOpIs(Marker())) << c.what;
        EXPECT_EQ(HostTest::ChainManagerCalls().size(), c.managerCalls) << c.what;
        EXPECT_TRUE(HostTest::OperationChains(opId).empty()) << c.what;
        EXPECT_EQ(HostTest::ChainEntries(chain), (std::vector<ChainEntry>{{id, 0}})) << c.what;
        // The failed attach left the chain with the caller. Without this the next leak check would
        // count it.
        free_chain(&chain);
    }
}

TEST_F(OperationChainsTest, AttachRefusesNamesOfFortyOrMoreUtf16Units) {
    const std::wstring astral(1, static_cast<wchar_t>(0x1F600)); // two UTF-16 units
    struct Case {
        std::wstring name;
        bool accepted;
        std::u16string text;
    };
    // The limit is 39 UTF-16 units, not characters. 37 letters and a surrogate pair make 39 and
    // pass; 38 letters and the pair make 40 and are refused, though the wide string has just 39
    // elements. The last name is short enough but lies one past the highest code point, 0x10FFFF,
    // so it has no UTF-16 form.
    const Case cases[] = {
        {std::wstring(39, L'a'), true, std::u16string(39, u'a')},
        {std::wstring(40, L'a'), false, {}},
        {std::wstring(37, L'a') + astral, true, std::u16string(37, u'a') + u"\U0001F600"},
        {std::wstring(38, L'a') + astral, false, {}},
        {std::wstring(1, static_cast<wchar_t>(0x110000)), false, {}}, // no code point
    };
    for (const Case& c : cases) {
        Restart();
        opId = AddOperation();
        const long id = StorePoint({0, 0, 0}).id;
        CHAIN* chain = HostTest::MakeChain({{id, 0}});
        EXPECT_EQ(AttachChainsToOp(chain, opId, c.name, 3), c.accepted) << c.name.size();
        const auto calls = HostTest::ChainManagerCalls();
        if (c.accepted) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].text, c.text);
        } else {
            EXPECT_TRUE(calls.empty());
            // An accepted chain now belongs to the operation, so the test frees the refused ones
            // alone.
            free_chain(&chain);
        }
    }
}

TEST_F(OperationChainsTest, RetrieveHandsOutCopiesOfTheTypeAndKeepsCurOp) {
    Give(ids[0], 3);
    Give(ids[1], 1);
    Give(ids[2], 3);
    cur_op = Marker();
    // Of the types 3, 1, 3 the first and third chains come back, linked in their order in the
    // operation.
    CHAIN* chains = RetrieveChainsFromOp(opId, 3);
    EXPECT_TRUE(CurOpIs(Marker()));
    ASSERT_NE(chains, nullptr);
    EXPECT_EQ(HostTest::ChainEntries(chains), (std::vector<ChainEntry>{{ids[0], 0}}));
    ASSERT_NE(chains->next, nullptr);
    EXPECT_EQ(HostTest::ChainEntries(chains->next), (std::vector<ChainEntry>{{ids[2], 0}}));
    EXPECT_EQ(chains->next->next, nullptr);
    // Retrieval copies: the operation still holds its three chains.
    EXPECT_EQ(HostTest::OperationChains(opId).size(), 3u);
    const auto calls = HostTest::ChainManagerCalls();
    EXPECT_EQ(calls.back().mode, CHAIN_MGR_FETCH);
    EXPECT_EQ(calls.back().text, u"");
    // The copies belong to the caller, and the whole list has to be freed, not just its first
    // chain.
    free_chains(&chains);
}

TEST_F(OperationChainsTest, RetrieveGivesNullWithoutChainsOrOnFailure) {
    Give(ids[0], 1);
    cur_op = Marker();
    // Three ways to get null: the operation has a chain but of type 1, the operation does not
    // exist, and the manager fails. The failure is armed just before the third call so that no
    // earlier call uses it up.
    EXPECT_EQ(RetrieveChainsFromOp(opId, 3), nullptr);
    EXPECT_EQ(RetrieveChainsFromOp(opId + 50, 1), nullptr);
    HostTest::FailCall(HostCall::ChainManager);
    EXPECT_EQ(RetrieveChainsFromOp(opId, 1), nullptr);
    EXPECT_TRUE(CurOpIs(Marker()));
}

TEST_F(OperationChainsTest, RemoveKeepsTheOtherTypesInTheirOrder) {
    Give(ids[0], 3);
    Give(ids[1], 1);
    Give(ids[2], 3);
    Give(ids[3], 2);
    // Removing one type means fetching all chains, removing them all and adding back those of
    // other types. The calls checked below follow that order.
    RemoveChainsFromOp(opId, 3);
    EXPECT_EQ(HostTest::OperationChains(opId),
              (std::vector<OperationChain>{{1, {{ids[1], 0}}}, {2, {{ids[3], 0}}}}));
    const auto calls = HostTest::ChainManagerCalls();
    ASSERT_EQ(calls.size(), 4u + 4u); // four to give, then fetch, remove and two additions
    const std::vector<std::pair<short, short>> expected = {{CHAIN_MGR_FETCH, ALL_CHAIN_TYPES},
                                                           {CHAIN_MGR_REMOVE, ALL_CHAIN_TYPES},
                                                           {CHAIN_MGR_ADD, 1},
                                                           {CHAIN_MGR_ADD, 2}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The first four calls in the log come from Give and are skipped.
        const ChainManagerCall& call = calls[4 + i];
        EXPECT_EQ(call.opId, opId);
        EXPECT_EQ(call.mode, expected[i].first) << i;
        EXPECT_EQ(call.chainType, expected[i].second) << i;
        EXPECT_EQ(call.text, i == 0 ? u"Getting all chains" : u"Removing chains of given type") << i;
    }
}

TEST_F(OperationChainsTest, RemoveOfAllTypesLeavesNoChains) {
    Give(ids[0], 3);
    Give(ids[1], 1);
    RemoveChainsFromOp(opId, ALL_CHAIN_TYPES);
    EXPECT_TRUE(HostTest::OperationChains(opId).empty());
    // Two calls to give, then the fetch and the removal; nothing is left to add back.
    EXPECT_EQ(HostTest::ChainManagerCalls().size(), 2u + 2u);
}

TEST_F(OperationChainsTest, RemoveOnAnOperationWithoutChainsOnlyFetches) {
    // An empty fetch ends the work, so no removal is requested.
    RemoveChainsFromOp(opId, 3);
    const auto calls = HostTest::ChainManagerCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mode, CHAIN_MGR_FETCH);
}

TEST_F(OperationChainsTest, RemoveWithAFailingStepNeitherDuplicatesNorLeaks) {
    // The manager fails at its n-th call of the removal: the fetch, the removal, the first addition.
    struct Case {
        int successesBefore;
        std::vector<short> typesLeft;
    };
    // The failure hits one call, and the work goes on after a refused addition. With 2 successes
    // the fetch and the removal pass, type 1 is refused and type 2 still goes back; with 3
    // successes type 1 is back and type 2 is refused.
    const Case cases[] = {
        {0, {3, 1, 2}}, // nothing fetched, nothing changed
        {1, {3, 1, 2}}, // removal refused: the operation keeps its chains, once each
        {2, {2}},       // the type-1 chain is refused on its way back and freed
        {3, {1}},
    };
    for (const Case& c : cases) {
        Restart();
        opId = AddOperation();
        const long a = StorePoint({0, 0, 0}).id;
        const long b = StorePoint({1, 0, 0}).id;
        const long d = StorePoint({2, 0, 0}).id;
        Give(a, 3);
        Give(b, 1);
        Give(d, 2);
        // Armed after the three Give calls, so the count starts with the removal's own fetch.
        HostTest::FailCall(HostCall::ChainManager, c.successesBefore);
        RemoveChainsFromOp(opId, 3);
        std::vector<short> typesLeft;
        for (const auto& chain : HostTest::OperationChains(opId))
            typesLeft.push_back(chain.type);
        EXPECT_EQ(typesLeft, c.typesLeft) << c.successesBefore;
    }
}

} // namespace
