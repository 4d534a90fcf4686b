// What the entries carry out after a conversion, through the host's managers.
#include "OlvaneFixture.h"

#include "host/HostApp.h"
#include "host/HostCoreBase.h"
#include "host/HostMill.h"
#include "mfc/ModuleState.h"
#include "win/MessageBox.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using HostTest::ChainEntry;
using HostTest::OperationChain;
using HostTest::OperationNames;
using olvane_test::EntryNamed;

// What the type text given in SetUp must turn into: it maps to QubaOutline (kind 6). AddCurrentOp
// fills the names with texts beginning "Old", so equality with these shows that the conversion has
// reached the record being compared.
const OperationNames kQubaOutline{u"SarnQUBA", u"QUBAPrmMgrOutline", u"QUBAOutlineGeom", u"QUBAOutlineRegen"};
constexpr long kSolidSurfaceMeshMask = 0x110100;

// Starts from an unconverted operation in cur_op and a conversion prompt answered Yes, so that an
// entry called by name goes on to its action.
class FollowUpActionTest : public OlvaneFixture {
protected:
    void SetUp() override {
        // Must come first: it resets the host, and the operation added next has to survive into
        // the test.
        OlvaneFixture::SetUp();
        // Kind 0 has no names of its own, so the new ones can come only from the lookup of the
        // type text.
        opId = AddCurrentOp(u"QUBA outline additive travel path", 0);
        WinTest::ScriptMessageBoxAnswers({IDYES});
    }

    // The returned entity carries the id and node that the database gave it; the tests script
    // picks by that id and compare both with the association.
    ent StoreKind(std::int32_t type, std::int32_t subId) {
        ent record{};
        record.type = type;
        record.sub_id = subId;
        return Store(record);
    }

    // Reads the database, where ListedNames reads the operation list. It uses the same
    // DatabaseRetrieve that FailCall can make fail, so a pending failure would hit this read if
    // the entry had not used it up.
    static ent OperationEntity(long id) {
        ent record{};
        EXPECT_TRUE(TpMainOpMgr.GetMainOpList().DatabaseRetrieve(id, record, false, true));
        return record;
    }

    // Keeps the order in which the database returns its entities; callers match the results by
    // index with the order of the picks.
    static std::vector<ent> Associations() {
        std::vector<ent> found;
        for (const ent& record : HostTest::DatabaseEntities()) {
            if (record.type == ASSOC_ID)
                found.push_back(record);
        }
        return found;
    }

    // The id of the operation under test; tests that reset the host in a loop must assign it again
    // on each pass.
    long opId = 0;
};

TEST_F(FollowUpActionTest, TheParameterEntriesHandTheConvertedRecordToTheOperationManager) {
    for (const char* entry : {"OpMgrPrmHook", "BKOpMgrPrmHook", "WAOpMgrPrmHook"}) {
        SCOPED_TRACE(entry);
        // Drops the calls recorded by the previous pass, so that exactly one call can be expected
        // below. The Yes answer is not scripted again here; the loop relies on the prompt still
        // being answered Yes.
        HostTest::Reset();
        opId = AddCurrentOp(u"QUBA outline additive travel path", 0);
        const OperationNames old = ListedNames(opId);
        EntryNamed(entry)();
        const auto calls = HostTest::OperationManagerCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].opId, opId);
        EXPECT_EQ(calls[0].mode, 3);
        EXPECT_EQ(calls[0].passed, kQubaOutline);
        EXPECT_EQ(calls[0].listed, old); // nothing is stored before this manager runs
        // The manager must run under the resource handle that the host had before the entry. With
        // Olvane's handle still set, the host would look up its own resources in the wrong module.
        EXPECT_EQ(calls[0].resourceHandle, hostResources);
    }
}

TEST_F(FollowUpActionTest, RegenerationStoresTheConvertedOperationThenRegeneratesOnAZeroRecord) {
    for (const char* entry : {"RegenNciHook", "BKRegenNciHook", "WARegenNciHook"}) {
        SCOPED_TRACE(entry);
        HostTest::Reset();
        opId = AddCurrentOp(u"QUBA outline additive travel path", 0);
        EntryNamed(entry)();
        const auto calls = HostTest::NciManagerCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].opId, opId);
        EXPECT_EQ(calls[0].mode, 8);
        // The list already shows the new names when the NCI manager runs, which proves the order:
        // StoreCurrentOp first, regeneration second.
        EXPECT_EQ(calls[0].listed, kQubaOutline);
        EXPECT_TRUE(calls[0].recordWasZero);
        EXPECT_EQ(calls[0].resourceHandle, hostResources);
        // The database has the whole converted record, not just the list.
        const ent stored = OperationEntity(opId);
        EXPECT_EQ(std::memcmp(&stored.u.op, &cur_op, sizeof cur_op), 0);
        EXPECT_EQ(ListedNames(opId), kQubaOutline);
    }
}

TEST_F(FollowUpActionTest, AnOperationThatCannotBeReadIsNotWrittenBack) {
    // Without a count the very next read fails, here the one in StoreCurrentOp. That function
    // returns before writing, but RegenOpNci still calls the manager, which therefore finds the
    // old names in the list.
    HostTest::FailCall(HostTest::HostCall::DatabaseRetrieve);
    EntryNamed("RegenNciHook")();
    EXPECT_EQ(HostTest::CallCount(HostTest::HostCall::UpdateListAndDB), 0);
    ASSERT_EQ(HostTest::NciManagerCalls().size(), 1u);
    EXPECT_NE(HostTest::NciManagerCalls()[0].listed, kQubaOutline);
}

TEST_F(FollowUpActionTest, PickedSolidsAreTiedToTheOperationAndCountedStaleOnesLeftOut) {
    // Values other than zero, so that an association left with blank level, colour or attributes
    // cannot pass the byte comparison below.
    main_level = 6;
    select_color = 12;
    main_attrib.raw[3] = 0x5a;
    const ent solid = StoreKind(SOLID_ID, 41);
    const ent surface = StoreKind(SURF_ID, 42);
    const ent mesh = StoreKind(PMESH_ID, 43);
    // The user confirms three picks, but the surface, named in the second list, can no longer be
    // read. The loop skips it, so three picks give two associations and a count of 2.
    HostTest::ScriptPicks({{true, {solid.id, surface.id, mesh.id}, {surface.id}}});
    const ent operationEntity = OperationEntity(opId);

    EXPECT_EQ(EntryNamed("OpMgrGeomHook")(), 0);

    const auto requests = HostTest::PickRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].prompt, L"Select solid, surface or pmesh entity to process.");
    EXPECT_EQ(requests[0].typeMask, kSolidSurfaceMeshMask);
    EXPECT_EQ(requests[0].preselection, 0);
    EXPECT_TRUE(requests[0].allowMany);
    EXPECT_FALSE(HostTest::PromptShown());
    EXPECT_EQ(HostTest::SelectionBitsCalls(),
              (std::vector<HostTest::SelectionBitsCall>{{0, 4, 0, 5, kSolidSurfaceMeshMask, true, false}}));

    const std::vector<ent> associations = Associations();
    ASSERT_EQ(associations.size(), 2u);
    const ent* picked[] = {&solid, &mesh};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ent& stored = associations[i];
        // Built from zero and compared byte by byte, so a field set unexpectedly fails too. Node
        // and id are copied from the stored record because the database assigns them.
        ent expected{};
        expected.type = ASSOC_ID;
        expected.color = 12;
        expected.level = 6;
        expected.attrib = main_attrib;
        expected.link_kind = 2;
        expected.eptr = stored.eptr;
        expected.id = stored.id;
        sel_bit_turn_on(expected, 1);
        expected.u.as.op_idn = static_cast<std::int32_t>(opId);
        expected.u.as.ent_idn = picked[i]->id;
        expected.u.as.info[0] = picked[i]->sub_id;
        expected.u.as.info[1] = picked[i]->type;
        expected.u.as.info[2] = picked[i]->type;
        expected.u.as.value = reinterpret_cast<std::intptr_t>(picked[i]->eptr);
        expected.u.as.op_eptr = reinterpret_cast<std::intptr_t>(operationEntity.eptr);
        expected.u.as.kind = 9;
        EXPECT_EQ(std::memcmp(&expected, &stored, sizeof stored), 0);
    }

    const ent after = OperationEntity(opId);
    EXPECT_EQ(after.u.op.geo_count, 2);
    EXPECT_EQ(after.u.op.geo_count2, 2);
    EXPECT_EQ(after.u.op.geo_valid, 1);
    EXPECT_EQ(HostTest::NamesOf(after.u.op), kQubaOutline);
    EXPECT_EQ(ListedNames(opId), kQubaOutline);
    EXPECT_EQ(HostTest::NamesOf(cur_op), kQubaOutline);
}

TEST_F(FollowUpActionTest, PickedSolidsAreNotTiedToAnOperationThatCannotBeRead) {
    struct Case {
        int readsBeforeFailure; // 1: the read before the associations fails, 2: the read after them
        std::size_t associations;
    };
    // The first read belongs to StoreCurrentOp and succeeds in both cases. With 1, the second read
    // fails and no association is made; with 2, the third fails after one association is stored,
    // and the count is never written.
    for (const Case& c : {Case{1, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.readsBeforeFailure);
        HostTest::Reset();
        opId = AddCurrentOp(u"QUBA outline additive travel path", 0);
        const ent solid = StoreKind(SOLID_ID, 0);
        HostTest::ScriptPicks({{true, {solid.id}}});
        HostTest::FailCall(HostTest::HostCall::DatabaseRetrieve, c.readsBeforeFailure);
        EntryNamed("OpMgrGeomHook")();
        EXPECT_EQ(Associations().size(), c.associations);
        // Only the store before the pick wrote the operation.
        EXPECT_EQ(HostTest::CallCount(HostTest::HostCall::UpdateListAndDB), 1);
        EXPECT_EQ(OperationEntity(opId).u.op.geo_valid, 0);
        EXPECT_EQ(ListedNames(opId), kQubaOutline);
    }
}

TEST_F(FollowUpActionTest, AnAssociationTheHostRefusesIsNotCounted) {
    const ent first = StoreKind(SOLID_ID, 0);
    const ent second = StoreKind(SOLID_ID, 0);
    HostTest::ScriptPicks({{true, {first.id, second.id}}});
    // Fails the first store call and lets the second through. The count follows the answer to each
    // call, so one refusal does not end the loop.
    HostTest::FailCall(HostTest::HostCall::StoreEntAssoc);
    EntryNamed("OpMgrGeomHook")();
    ASSERT_EQ(Associations().size(), 1u);
    EXPECT_EQ(Associations()[0].u.as.ent_idn, second.id);
    EXPECT_EQ(OperationEntity(opId).u.op.geo_count, 1);
}

TEST_F(FollowUpActionTest, ACancelledPickStoresTheConvertedOperationAndNoAssociation) {
    const ent solid = StoreKind(SOLID_ID, 0);
    // A solid is handed over although the pick is not confirmed; the answer decides, not the
    // contents of the array. The converted record is stored before the pick, so cancelling does
    // not undo it.
    HostTest::ScriptPicks({{false, {solid.id}}});
    EntryNamed("OpMgrGeomHook")();
    EXPECT_TRUE(Associations().empty());
    const ent after = OperationEntity(opId);
    EXPECT_EQ(std::memcmp(&after.u.op, &cur_op, sizeof cur_op), 0);
    EXPECT_EQ(HostTest::NamesOf(after.u.op), kQubaOutline);
    EXPECT_EQ(after.u.op.geo_count, 0);
    EXPECT_EQ(after.u.op.geo_valid, 0);
    EXPECT_FALSE(HostTest::PromptShown());
}

// Gives the operation chains of types 1, 3 and 2, in that order, with the outline chain between
// the others. The fourth line stays unattached, for the sessions to use.
class OutlineTransferTest : public FollowUpActionTest {
protected:
    void SetUp() override {
        FollowUpActionTest::SetUp();
        for (int i = 0; i < 4; ++i)
            lines.push_back(StoreLine({double(i), 0, 0}, {double(i + 1), 0, 0}).id);
        Attach({{lines[0], 0}}, 1);
        Attach({{lines[1], 1}}, 3);
        Attach({{lines[2], 0}}, 2);
        cur_op = *TpMainOpMgr.GetMainOpList().OpByID(opId);
        // Live chains that do not belong to the operation. Chains may be added or removed later:
        // with a baseline of 2 and four chains attached, six live chains mean no leak.
        chainsAtStart = HostTest::LiveChainCount() - HostTest::OperationChains(opId).size();
        callsAtStart = HostTest::ChainManagerCalls().size();
    }

    void Attach(const std::vector<ChainEntry>& entries, short type) {
        chain_manager_info request{};
        request.op_idn = static_cast<std::int32_t>(opId);
        request.mode = CHAIN_MGR_ADD;
        request.chains = HostTest::MakeChain(entries);
        bool ok = false;
        chain_manager(request, type, ok);
        ASSERT_TRUE(ok);
    }

    void ExpectNoChainLeaked() const {
        EXPECT_EQ(HostTest::LiveChainCount(), chainsAtStart + HostTest::OperationChains(opId).size());
    }

    // Leaves a list in the request that belongs to no operation. TransferOutlineChains has to free
    // it before it looks at the answer, or the cancelled case would leak it.
    void RunSessionLeavingAList(bool confirmed) {
        HostTest::ScriptChainManagerSessions({[this, confirmed](chain_manager_info& request, short) {
            request.chains = HostTest::MakeChain({{lines[3], 0}});
            return confirmed;
        }});
        EntryNamed("OpMgrGeomOutlHook")();
    }

    std::vector<long> lines;
    // Leaves out the calls that SetUp made through Attach.
    std::size_t NewChainManagerCalls() const { return HostTest::ChainManagerCalls().size() - callsAtStart; }

    std::size_t chainsAtStart = 0;
    std::size_t callsAtStart = 0;
};

TEST_F(OutlineTransferTest, TheUsersOutlineChainsAreAttachedAnewAndTheOthersStay) {
    HostTest::ScriptChainManagerSessions({[this](chain_manager_info&, short) {
        // The user adds an outline chain; the manager leaves the operation as the list holds it in cur_op.
        Attach({{lines[3], 1}, {lines[0], 0}}, 3);
        return true;
    }});

    EXPECT_EQ(EntryNamed("OpMgrGeomOutlHook")(), 0);

    const auto calls = HostTest::ChainManagerCalls();
    ASSERT_FALSE(calls.empty());
    // Searched by mode, because the attaches in SetUp come earlier in the record.
    const auto interactive =
        std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.mode == 0; });
    ASSERT_NE(interactive, calls.end());
    EXPECT_EQ(interactive->opId, opId);
    EXPECT_EQ(interactive->chainType, 3);
    EXPECT_EQ(interactive->text, u"Outline chains");
    // After the session the types stood in the order 1, 3, 2, 3. Taking the outline chains off and
    // attaching them again moves both to the end, in their own order and with their directions
    // kept.
    EXPECT_EQ(HostTest::OperationChains(opId),
              (std::vector<OperationChain>{{1, {{lines[0], 0}}},
                                           {2, {{lines[2], 0}}},
                                           {3, {{lines[1], 1}}},
                                           {3, {{lines[3], 1}, {lines[0], 0}}}}));
    ExpectNoChainLeaked();
    EXPECT_EQ(ListedNames(opId), kQubaOutline);
    EXPECT_EQ(HostTest::NamesOf(cur_op), kQubaOutline);
    const ent stored = OperationEntity(opId);
    EXPECT_EQ(std::memcmp(&stored.u.op, TpMainOpMgr.GetMainOpList().OpByID(opId), sizeof(operation)), 0);
}

TEST_F(OutlineTransferTest, ACancelledChainManagerMovesNothing) {
    const auto chains = HostTest::OperationChains(opId);
    const OperationNames listed = ListedNames(opId);
    EntryNamed("OpMgrGeomOutlHook")(); // no session scripted: the user cancels
    EXPECT_EQ(NewChainManagerCalls(), 1u);
    EXPECT_EQ(HostTest::OperationChains(opId), chains);
    // The prompt has converted cur_op, but a cancelled session returns before StoreCurrentOp, so
    // the list keeps the old names.
    EXPECT_EQ(ListedNames(opId), listed);
    EXPECT_EQ(HostTest::NamesOf(cur_op), kQubaOutline);
    ExpectNoChainLeaked();
}

// The interactive session may leave a chain list in the request, confirmed or cancelled.
TEST_F(OutlineTransferTest, AChainListAConfirmedSessionLeavesIsFreed) {
    RunSessionLeavingAList(true);
    ExpectNoChainLeaked();
    // The list is the session's, not a pick: the operation's outline chain is attached anew, alone.
    EXPECT_EQ(
        HostTest::OperationChains(opId),
        (std::vector<OperationChain>{{1, {{lines[0], 0}}}, {2, {{lines[2], 0}}}, {3, {{lines[1], 1}}}}));
}

TEST_F(OutlineTransferTest, AChainListACancelledSessionLeavesIsFreed) {
    RunSessionLeavingAList(false);
    ExpectNoChainLeaked();
}

TEST_F(OutlineTransferTest, AFailedFetchKeepsTheOperationsChains) {
    const auto chains = HostTest::OperationChains(opId);
    HostTest::ScriptChainManagerSessions({[](chain_manager_info&, short) { return true; }});
    // The session passes and the fetch fails, giving null. The transfer must stop there, since
    // removing the chains without copies would lose them.
    HostTest::FailCall(HostTest::HostCall::ChainManager, 1); // the fetch after the session
    EntryNamed("OpMgrGeomOutlHook")();
    EXPECT_EQ(HostTest::OperationChains(opId), chains);
    EXPECT_EQ(ListedNames(opId), kQubaOutline); // the converted operation is stored all the same
    ExpectNoChainLeaked();
}

TEST_F(OutlineTransferTest, ARefusedAttachLeavesNoChainBehind) {
    HostTest::ScriptChainManagerSessions({[](chain_manager_info&, short) { return true; }});
    // session, fetch, fetch all, remove, two chains added back, then the attach
    HostTest::FailCall(HostTest::HostCall::ChainManager, 6);
    EntryNamed("OpMgrGeomOutlHook")();
    EXPECT_EQ(NewChainManagerCalls(), 7u);
    // The outline chain is already off the operation when the attach is refused, so it is gone
    // from the result. The fetched copies still belong to the transfer, which must free them.
    EXPECT_EQ(HostTest::OperationChains(opId),
              (std::vector<OperationChain>{{1, {{lines[0], 0}}}, {2, {{lines[2], 0}}}}));
    ExpectNoChainLeaked();
}

} // namespace
