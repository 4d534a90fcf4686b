#include "HostFixture.h"

#include "host/HostMill.h"

#include "mfc/ModuleState.h"

#include <cstring>
#include <string>

namespace {

class ManagerTest : public HostFixture {
protected:
    void SetUp() override {
        // The base reset empties the operation list, so it has to run before the operation is
        // added.
        HostFixture::SetUp();
        operation op{};
        // copy writes no terminator; the names end at the zeros that op{} left behind.
        std::u16string(u"SarnWA").copy(op.addin_name, 39);
        std::u16string(u"WAPrmMgrPSlice").copy(op.prm_entry, 19);
        std::u16string(u"WAPSliceGeom").copy(op.geom_entry, 19);
        std::u16string(u"WAPSliceRegen").copy(op.regen_entry, 19);
        opId = TpMainOpMgr.GetMainOpList().Add(op);
    }

    long opId = 0;
    const HostTest::OperationNames listedNames{u"SarnWA", u"WAPrmMgrPSlice", u"WAPSliceGeom",
                                               u"WAPSliceRegen"};
};

TEST_F(ManagerTest, TheOperationManagerAnswersWithTheOperationsNodeAndRecordsWhatItSaw) {
    // A copy, so changing its entry name leaves the listed operation as it was and the two can be
    // told apart in the log.
    operation passed = *TpMainOpMgr.GetMainOpList().OpByID(opId);
    // Without clearing, the shorter "Other" would be followed by the tail of "WAPrmMgrPSlice".
    std::memset(passed.prm_entry, 0, sizeof passed.prm_entry);
    std::u16string(u"Other").copy(passed.prm_entry, 19);
    DB_LIST_ENT* node = nullptr;
    bool ok = false;
    operation_manager(&passed, OP_MGR_EDIT_PARAMETERS, &node, ok);
    EXPECT_TRUE(ok);
    ent stored{};
    ASSERT_EQ(get_ent_from_eptr(node, stored), 0);
    EXPECT_EQ(stored.type, OP_ID);
    EXPECT_EQ(stored.u.op.op_idn, opId);

    const auto calls = HostTest::OperationManagerCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opId, opId);
    EXPECT_EQ(calls[0].mode, OP_MGR_EDIT_PARAMETERS);
    EXPECT_EQ(calls[0].listed, listedNames);
    EXPECT_EQ(calls[0].passed.parameter, u"Other");
    EXPECT_EQ(calls[0].resourceHandle, AfxGetResourceHandle());
}

TEST_F(ManagerTest, TheOperationManagerRefusesUnknownOperationsANullRecordAndAScriptedFault) {
    operation stranger{};
    stranger.op_idn = 99;
    // Set to true before the calls, so a false afterwards must come from the manager.
    bool ok = true;
    operation_manager(&stranger, OP_MGR_EDIT_PARAMETERS, nullptr, ok);
    EXPECT_FALSE(ok);
    ok = true;
    operation_manager(nullptr, OP_MGR_EDIT_PARAMETERS, nullptr, ok);
    EXPECT_FALSE(ok);
    HostTest::FailCall(HostTest::HostCall::OperationManager);
    ok = true;
    operation_manager(TpMainOpMgr.GetMainOpList().OpByID(opId), OP_MGR_EDIT_PARAMETERS, nullptr, ok);
    EXPECT_FALSE(ok);
    const auto calls = HostTest::OperationManagerCalls();
    // Refused calls are logged too, even the one with a null record. An operation that is not
    // listed has empty listed names.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].listed, HostTest::OperationNames{});
}

TEST_F(ManagerTest, TheNciManagerAnswersForListedOperationsAndRecordsWhatItSaw) {
    nci_bin record{};
    // Starts at 5 to show that the manager sets the count to zero itself.
    std::int64_t count = 5;
    bool ok = false;
    nci_manager(opId, NCI_MGR_REGENERATE, record, count, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(count, 0);

    // One nonzero element is enough for the second call to be logged with recordWasZero false.
    record.raw[1639] = 1;
    nci_manager(opId + 1, NCI_MGR_REGENERATE, record, count, ok);
    EXPECT_FALSE(ok);
    HostTest::FailCall(HostTest::HostCall::NciManager);
    nci_manager(opId, NCI_MGR_REGENERATE, record, count, ok);
    EXPECT_FALSE(ok);

    const auto calls = HostTest::NciManagerCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].opId, opId);
    EXPECT_EQ(calls[0].mode, NCI_MGR_REGENERATE);
    EXPECT_EQ(calls[0].listed, listedNames);
    EXPECT_TRUE(calls[0].recordWasZero);
    EXPECT_EQ(calls[0].resourceHandle, AfxGetResourceHandle());
    EXPECT_FALSE(calls[1].recordWasZero);
    HostTest::Reset();
    EXPECT_TRUE(HostTest::NciManagerCalls().empty());
    EXPECT_TRUE(HostTest::OperationManagerCalls().empty());
}

} // namespace
