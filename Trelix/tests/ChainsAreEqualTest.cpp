/*
 * Compares pairs of chain lists with ChainsAreEqual and checks the verdict for each pair. The
 * fixture stores three lines, Make builds linked lists of chains that refer to them by id, and the
 * test frees both lists after each comparison.
 */
#include "HostSessionFixture.h"

#include "hostmiscfncs.h"

namespace {

using HostTest::ChainEntry;
using ChainList = std::vector<std::vector<ChainEntry>>;

class ChainsAreEqualTest : public HostSessionFixture {
protected:
    // The base set-up comes first because StoreLine needs the host session. The three lines lie
    // end to end from x = 0 to x = 3.
    void SetUp() override {
        HostSessionFixture::SetUp();
        for (int i = 0; i < 3; ++i)
            StoreLine({double(i), 0, 0}, {double(i + 1), 0, 0});
    }

    // A list of chains through the entities of ids 1 to 3; null for no chains.
    static CHAIN* Make(const ChainList& chains) {
        CHAIN* head = nullptr;
        CHAIN* tail = nullptr;
        for (const auto& entries : chains) {
            CHAIN* chain = HostTest::MakeChain(entries);
            chain->prev = tail;
            (tail ? tail->next : head) = chain;
            tail = chain;
        }
        return head;
    }
};

TEST_F(ChainsAreEqualTest, ComparesChainByChainAndOnlyTheFirstDirection) {
    struct Case {
        const char* what;
        ChainList a;
        ChainList b;
        bool equal;
    };
    // Length differences appear in both orders, because a walk that stopped at the end of one list
    // would miss the longer other one. Note that {} is no chain at all and gives a null list,
    // while {{}} is one chain without entries.
    const Case cases[] = {
        {"no chains", {}, {}, true},
        {"none and one", {}, {{{1, 0}}}, false},
        {"one and none", {{{1, 0}}}, {}, false},
        {"same chain", {{{1, 0}, {2, 1}}}, {{{1, 0}, {2, 1}}}, true},
        {"shorter list", {{{1, 0}}}, {{{1, 0}}, {{2, 0}}}, false},
        {"longer list", {{{1, 0}}, {{2, 0}}}, {{{1, 0}}}, false},
        {"same lists", {{{1, 0}}, {{2, 1}, {3, 0}}}, {{{1, 0}}, {{2, 1}, {3, 0}}}, true},
        {"first direction differs", {{{1, 0}, {2, 0}}}, {{{1, 1}, {2, 0}}}, false},
        {"later direction differs", {{{1, 0}, {2, 0}}}, {{{1, 0}, {2, 1}}}, true},
        {"other entity", {{{1, 0}, {2, 0}}}, {{{1, 0}, {3, 0}}}, false},
        {"other order", {{{1, 0}, {2, 0}}}, {{{2, 0}, {1, 0}}}, false},
        {"shorter chain", {{{1, 0}}}, {{{1, 0}, {2, 0}}}, false},
        {"longer chain", {{{1, 0}, {2, 0}}}, {{{1, 0}}}, false},
        {"second chain differs", {{{1, 0}}, {{2, 0}}}, {{{1, 0}}, {{3, 0}}}, false},
        {"empty chains", {{}}, {{}}, true},
        {"empty and filled", {{}}, {{{1, 0}}}, false},
        {"filled and empty", {{{1, 0}}}, {{}}, false},
        {"empty chains before filled", {{}, {{1, 0}}}, {{}, {{1, 0}}}, true},
    };
    for (const Case& c : cases) {
        CHAIN* a = Make(c.a);
        CHAIN* b = Make(c.b);
        EXPECT_EQ(ChainsAreEqual(a, b), c.equal) << c.what;
        // A failed EXPECT does not leave the loop, so both lists are freed for a mismatch too.
        free_chains(&a);
        free_chains(&b);
    }
}

} // namespace
