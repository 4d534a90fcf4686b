/*
 * Drives chain_manager through its add, fetch, remove and interactive modes on one operation, and
 * checks the operation's chains, the count of live chains and cur_op afterwards. SetUp creates the
 * operation and three lines whose ids serve as chain content. Tests send requests mostly through
 * Call, which keeps the returned chain list in `fetched`, and Attach builds on it to give the
 * operation a typed chain. Chains handed over by an add belong to the operation, whereas fetched
 * ones must be freed by the test.
 */
#include "HostFixture.h"

#include "host/HostMill.h"

#include <cstring>

namespace {

using HostTest::ChainEntry;
using HostTest::OperationChain;

class ChainManagerTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        operation op{};
        opId = TpMainOpMgr.GetMainOpList().Add(op);
        for (int i = 0; i < 3; ++i)
            ids.push_back(StoreLine({double(i), 0, 0}, {double(i + 1), 0, 0}).id);
    }

    // Overwrites `fetched` on every call, failed ones included, so a list fetched earlier must be
    // freed or saved before calling again.
    bool Call(std::int16_t mode, short type, CHAIN* chains = nullptr) {
        chain_manager_info request{};
        request.op_idn = static_cast<std::int32_t>(opId);
        request.mode = mode;
        request.chains = chains;
        bool ok = false;
        chain_manager(request, type, ok);
        fetched = request.chains;
        return ok;
    }

    // A failed assertion here ends only this helper, not the test that called it. The made chain
    // is not freed afterwards, since the manager takes it over.
    void Attach(long id, short type) {
        ASSERT_TRUE(Call(CHAIN_MGR_ADD, type, HostTest::MakeChain({{id, 0}})));
    }

    long opId = 0;
    std::vector<long> ids;
    CHAIN* fetched = nullptr;
};

TEST_F(ChainManagerTest, AddedChainsTakeTheTypeAndKeepTheirOrder) {
    Attach(ids[0], 3);
    Attach(ids[1], 1);
    Attach(ids[2], 3);
    EXPECT_EQ(HostTest::OperationChains(opId),
              (std::vector<OperationChain>{{3, {{ids[0], 0}}}, {1, {{ids[1], 0}}}, {3, {{ids[2], 0}}}}));
}

TEST_F(ChainManagerTest, FetchHandsOutCopiesOfTheTypeThatTheCallerOwns) {
    Attach(ids[0], 3);
    Attach(ids[1], 1);
    Attach(ids[2], 3);
    // Counted before the fetch so that the copies show up as a difference: two chains have type 3,
    // hence live + 2 below.
    const std::size_t live = HostTest::LiveChainCount();
    ASSERT_TRUE(Call(CHAIN_MGR_FETCH, 3));
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(HostTest::ChainEntries(fetched), (std::vector<ChainEntry>{{ids[0], 0}}));
    ASSERT_NE(fetched->next, nullptr);
    EXPECT_EQ(fetched->next->prev, fetched);
    EXPECT_EQ(HostTest::ChainEntries(fetched->next), (std::vector<ChainEntry>{{ids[2], 0}}));
    EXPECT_EQ(fetched->next->next, nullptr);
    EXPECT_EQ(HostTest::LiveChainCount(), live + 2);
    // Frees the copies only; the operation must still list its three chains.
    free_chains(&fetched);
    EXPECT_EQ(HostTest::OperationChains(opId).size(), 3u);

    ASSERT_TRUE(Call(CHAIN_MGR_FETCH, ALL_CHAIN_TYPES));
    CHAIN* all = fetched;
    int count = 0;
    for (CHAIN* c = all; c; c = c->next)
        ++count;
    EXPECT_EQ(count, 3);
    free_chains(&all);
    // A type without chains is no failure: the call succeeds and hands back null.
    EXPECT_TRUE(Call(CHAIN_MGR_FETCH, 7));
    EXPECT_EQ(fetched, nullptr);
}

TEST_F(ChainManagerTest, RemoveFreesTheChainsOfTheType) {
    Attach(ids[0], 3);
    Attach(ids[1], 1);
    Attach(ids[2], 3);
    ASSERT_TRUE(Call(CHAIN_MGR_REMOVE, 3));
    EXPECT_EQ(HostTest::OperationChains(opId), (std::vector<OperationChain>{{1, {{ids[1], 0}}}}));
    // Three chains were attached and the two of type 3 freed, which leaves the one of type 1.
    EXPECT_EQ(HostTest::LiveChainCount(), 1u);
    ASSERT_TRUE(Call(CHAIN_MGR_REMOVE, ALL_CHAIN_TYPES));
    EXPECT_TRUE(HostTest::OperationChains(opId).empty());
    EXPECT_EQ(HostTest::LiveChainCount(), 0u);
}

TEST_F(ChainManagerTest, InteractiveSessionsFollowTheScriptAndCancelWithout) {
    // The script stands in for the user: it adds a chain through a nested chain_manager call on a
    // copy of the request, and its return value becomes the result of the interactive call.
    HostTest::ScriptChainManagerSessions({[this](chain_manager_info& request, short type) {
        EXPECT_EQ(type, 3);
        EXPECT_EQ(request.op_idn, opId);
        CHAIN* picked = HostTest::MakeChain({{ids[1], 1}});
        chain_manager_info add = request;
        add.mode = CHAIN_MGR_ADD;
        add.chains = picked;
        bool ok = false;
        chain_manager(add, type, ok);
        return ok;
    }});
    EXPECT_TRUE(Call(CHAIN_MGR_INTERACTIVE, 3));
    EXPECT_EQ(HostTest::OperationChains(opId), (std::vector<OperationChain>{{3, {{ids[1], 1}}}}));
    // The single scripted session is used up, so this one counts as cancelled.
    EXPECT_FALSE(Call(CHAIN_MGR_INTERACTIVE, 3));
    const auto calls = HostTest::ChainManagerCalls();
    // Two interactive calls and the nested add make three. The interactive call comes first
    // although the add finishes before it, so calls are logged on entry.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].mode, CHAIN_MGR_INTERACTIVE);
    EXPECT_EQ(calls[1].mode, CHAIN_MGR_ADD);
}

TEST_F(ChainManagerTest, UnknownOperationModeOrScriptedFailureGivesFalse) {
    chain_manager_info request{};
    request.op_idn = 999;
    request.mode = CHAIN_MGR_FETCH;
    bool ok = true;
    chain_manager(request, 3, ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(Call(5, 3));
    // The scripted failure hits one call only; the same fetch succeeds right after it.
    HostTest::FailCall(HostTest::HostCall::ChainManager);
    EXPECT_FALSE(Call(CHAIN_MGR_FETCH, 3));
    EXPECT_TRUE(Call(CHAIN_MGR_FETCH, 3));
}

TEST_F(ChainManagerTest, WorkLeavesTheOperationInCurOpAndFailuresLeaveCurOpAlone) {
    // Compares the whole record byte by byte, so a partly copied operation would not pass.
    const auto curOpIsTheList = [this] {
        return std::memcmp(&cur_op, TpMainOpMgr.GetMainOpList().OpByID(opId), sizeof cur_op) == 0;
    };
    for (const std::int16_t mode : {CHAIN_MGR_ADD, CHAIN_MGR_REMOVE, CHAIN_MGR_FETCH}) {
        // Spoiling cur_op before each mode makes sure that a match comes from this call and not
        // from the previous one. The add passes no chains and must still succeed.
        std::memset(&cur_op, 0, sizeof cur_op);
        cur_op.op_idn = 77;
        ASSERT_TRUE(Call(mode, 3)) << mode;
        EXPECT_TRUE(curOpIsTheList()) << mode;
    }
    // The marker 77 has to outlive an unknown mode, a cancelled session and a scripted failure.
    std::memset(&cur_op, 0, sizeof cur_op);
    cur_op.op_idn = 77;
    EXPECT_FALSE(Call(5, 3));
    EXPECT_FALSE(Call(CHAIN_MGR_INTERACTIVE, 3));
    HostTest::FailCall(HostTest::HostCall::ChainManager);
    EXPECT_FALSE(Call(CHAIN_MGR_FETCH, 3));
    EXPECT_EQ(cur_op.op_idn, 77);
}

TEST_F(ChainManagerTest, TheRequestsTextIsLogged) {
    chain_manager_info request{};
    request.op_idn = static_cast<std::int32_t>(opId);
    request.mode = CHAIN_MGR_FETCH;
    const std::u16string text = u"Getting all chains";
    // copy() writes no terminator; the zeroed request supplies it after the 18 characters.
    text.copy(request.text, 39);
    bool ok = false;
    chain_manager(request, ALL_CHAIN_TYPES, ok);
    EXPECT_EQ(HostTest::ChainManagerCalls().back().text, text);
    EXPECT_EQ(HostTest::ChainManagerCalls().back().chainType, ALL_CHAIN_TYPES);
}

} // namespace
