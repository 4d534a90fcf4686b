// The conversion as the host meets it: an entry called on cur_op, the prompt answered, the record rewritten.
#include "OlvaneFixture.h"

#include "host/HostApp.h"
#include "mfc/CWnd.h"
#include "mfc/ModuleState.h"
#include "win/MessageBox.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using HostTest::OperationNames;
using olvane_test::EntryNamed;

// Spelled out here and not loaded from the string table, so that a changed resource text makes the
// box test fail.
const std::wstring kPromptText =
    L"By clicking \"yes\" your operation will be redirected to an updated version of the software. The "
    L"operation will attempt to automatically convert all parameters. Click \"No\" if you do not want to "
    L"convert this operation.";
const std::wstring kCaption = L"Conversion Prompt";
const std::wstring kFailureText = L"Could not convert old operation to new one";

// The names stand in the order add-in, parameter, geometry and regeneration entry. They are
// literals and not results of NamesOfKind, so a wrong row in the conversion table shows up as a
// difference.
const OperationNames kLaserPlanarSlice{u"SarnLaser", u"LaserPrmMgrPSlice", u"LaserPSliceGeom",
                                       u"LaserPSliceRegen"};
const OperationNames kLaserOutline{u"SarnLaser", u"LaserPrmMgrOutline", u"LaserOutlineGeom",
                                   u"LaserOutlineRegen"};
const OperationNames kLaserUniRot{u"SarnLaser", u"LaserPrmMgrUniRot", u"LaserUniRotGeom",
                                  u"LaserUniRotRegen"};
const OperationNames kLaserSurfOut{u"SarnLaser", u"LaserPrmMgrSurfOut", u"LaserSurfOutGeom",
                                   u"LaserSurfOutRegen"};
const OperationNames kQubaPlanarSlice{u"SarnQUBA", u"QUBAPrmMgrPSlice", u"QUBAPSliceGeom",
                                      u"QUBAPSliceRegen"};
const OperationNames kQubaOutline{u"SarnQUBA", u"QUBAPrmMgrOutline", u"QUBAOutlineGeom", u"QUBAOutlineRegen"};
const OperationNames kQubaSurfOut{u"SarnQUBA", u"QUBAPrmMgrSurfOut", u"QUBASurfOutGeom", u"QUBASurfOutRegen"};
const OperationNames kWaPlanarSlice{u"SarnWA", u"WAPrmMgrPSlice", u"WAPSliceGeom", u"WAPSliceRegen"};
const OperationNames kWaOutline{u"SarnWA", u"WAPrmMgrOutline", u"WAOutlineGeom", u"WAOutlineRegen"};
const OperationNames kWaSurfOut{u"SarnWA", u"WAPrmMgrSurfOut", u"WASurfOutGeom", u"WASurfOutRegen"};

// Adds a whole-record comparison to the fixture. The tests call the entries by name and then look
// at cur_op, the recorded message boxes and the recorded calls to the host's managers.
class ConversionTest : public OlvaneFixture {
protected:
    // Needs a main frame, since the pointer is used unchecked; the test that removes the frame
    // compares with nullptr instead.
    HWND MainFrameWindow() const { return get_MainFrame()->GetSafeHwnd(); }

    // Every byte of cur_op but the kind byte and the four name fields as the operation came.
    void ExpectOnlyKindAndNamesChanged(const operation& before) const {
        // The kind and the four names are taken over from cur_op, so they match whatever they
        // hold, and their values need checks of their own. A difference found by memcmp therefore
        // lies in some other byte, for example in the type text, which a conversion must leave
        // alone.
        operation expected = before;
        expected.kind = cur_op.kind;
        std::memcpy(expected.addin_name, cur_op.addin_name, sizeof cur_op.addin_name);
        std::memcpy(expected.prm_entry, cur_op.prm_entry, sizeof cur_op.prm_entry);
        std::memcpy(expected.geom_entry, cur_op.geom_entry, sizeof cur_op.geom_entry);
        std::memcpy(expected.regen_entry, cur_op.regen_entry, sizeof cur_op.regen_entry);
        EXPECT_EQ(std::memcmp(&expected, &cur_op, sizeof cur_op), 0);
    }
};

// The first loop stops at the terminator, the second demands zeros from there to the end of the
// field. The remains of a longer old name behind a shorter new one would give false. A field
// without a terminator passes, because nothing is left for the second loop.
template <std::size_t N> bool ZeroAfterTerminator(const char16_t (&field)[N]) {
    std::size_t i = 0;
    while (i < N && field[i] != u'\0')
        ++i;
    for (; i < N; ++i) {
        if (field[i] != u'\0')
            return false;
    }
    return true;
}

// One row of the table test: the record as it comes in and what one call with the answer Yes must
// make of it.
struct ConversionCase {
    const char16_t* typeText;
    std::uint8_t kindBefore;
    std::uint8_t kindAfter;
    const OperationNames* names; // null: the record keeps its names
    // Not the same as having names: kind 10 converts successfully although names is null. It
    // decides how many boxes and operation manager calls are expected.
    bool converted;
};

// Covers each type text of the table, then near misses in letter case and trailing space, and then
// the kind byte alone with its edge values 0, 10, 12 and 255.
TEST_F(ConversionTest, AnsweredYesTheTypeTextOrElseTheKindByteChoosesTheNames) {
    const ConversionCase cases[] = {
        {u"Cladding planar slice additive travel path", 0, 1, &kLaserPlanarSlice, true},
        {u"Cladding outline additive travel path", 0, 2, &kLaserOutline, true},
        {u"Cladding planar seeded additive travel path", 0, 2, &kLaserOutline, true},
        {u"Cladding rotary additive travel path", 0, 3, &kLaserUniRot, true},
        {u"Cladding turning additive travel path", 0, 3, &kLaserUniRot, true},
        {u"Surface outline additive travel path", 0, 4, &kLaserSurfOut, true},
        {u"Brackwell planar slice additive travel path", 0, 5, &kQubaPlanarSlice, true},
        {u"Brackwell planar seeded additive travel path", 0, 6, &kQubaOutline, true},
        {u"QUBA planar slice additive travel path", 0, 5, &kQubaPlanarSlice, true},
        {u"QUBA outline additive travel path", 0, 6, &kQubaOutline, true},
        {u"QUBA surface outline additive travel path", 0, 7, &kQubaSurfOut, true},
        {u"ZeraVar planar slice additive travel path", 0, 8, &kWaPlanarSlice, true},
        {u"ZeraVar outline additive travel path", 0, 9, &kWaOutline, true},
        {u"ZeraVar surface outline additive travel path", 0, 11, &kWaSurfOut, true},
        // the row's kind wins over the record's
        {u"QUBA outline additive travel path", 9, 6, &kQubaOutline, true},
        // not in the table: the kind byte decides
        {u"cladding turning additive travel path", 0, 0, nullptr, false},
        {u"Cladding turning additive travel path ", 0, 0, nullptr, false},
        {u"Milling pocket", 0, 0, nullptr, false},
        {u"Milling pocket", 8, 8, &kWaPlanarSlice, true},
        {u"Milling pocket", 10, 10, nullptr, true},
        {u"Milling pocket", 12, 12, nullptr, false},
        {u"Milling pocket", 255, 255, nullptr, false},
        {u"", 11, 11, &kWaSurfOut, true},
    };
    for (const ConversionCase& c : cases) {
        // The type texts are ASCII, so narrowing them unit by unit for the trace loses nothing.
        const std::u16string typeText = c.typeText;
        SCOPED_TRACE(std::string(typeText.begin(), typeText.end()) + " / kind " +
                     std::to_string(c.kindBefore));
        // The box and call counts below are meant per case, so what the previous case recorded
        // must be gone first.
        HostTest::Reset();
        AddCurrentOp(typeText, c.kindBefore);
        const operation before = cur_op;
        // One answer is enough even where two boxes appear, because the result of the failure box
        // is not looked at.
        WinTest::ScriptMessageBoxAnswers({IDYES});

        EXPECT_EQ(EntryNamed("OpMgrPrmHook")(), 0);

        EXPECT_EQ(cur_op.kind, c.kindAfter);
        EXPECT_EQ(HostTest::NamesOf(cur_op), c.names ? *c.names : HostTest::NamesOf(before));
        if (c.names) {
            EXPECT_TRUE(ZeroAfterTerminator(cur_op.addin_name));
            EXPECT_TRUE(ZeroAfterTerminator(cur_op.prm_entry));
            EXPECT_TRUE(ZeroAfterTerminator(cur_op.geom_entry));
            EXPECT_TRUE(ZeroAfterTerminator(cur_op.regen_entry));
        } else {
            // Stricter than the comparison below, which lets the kind and names differ: without
            // new names not one byte of the record may change.
            EXPECT_EQ(std::memcmp(&before, &cur_op, sizeof cur_op), 0);
        }
        ExpectOnlyKindAndNamesChanged(before);
        const auto boxes = WinTest::ShownMessageBoxes();
        // A conversion shows the prompt alone and then runs the action once. A failure adds the
        // failure box and runs no action, so "Milling pocket" with kind 12 gives two boxes and no
        // call.
        ASSERT_EQ(boxes.size(), c.converted ? 1u : 2u);
        EXPECT_EQ(HostTest::OperationManagerCalls().size(), c.converted ? 1u : 0u);
    }
}

// The type text has room for 60 units. A text that uses them all has no terminator, so the reading
// must stop at the end of the field.
TEST_F(ConversionTest, ATypeTextThatFillsItsFieldIsReadWithinIt) {
    std::u16string filling(u"Cladding turning additive travel path");
    // The table text has 37 units, so 23 units of filling follow it. The whole no longer equals
    // any row, and with kind 0 the conversion fails.
    filling.resize(60, u'x');
    AddCurrentOp(filling, 0);
    // The add-in name right behind the type text must not extend it.
    std::memset(cur_op.addin_name, 0, sizeof cur_op.addin_name);
    const operation before = cur_op;
    WinTest::ScriptMessageBoxAnswers({IDYES});
    EntryNamed("OpMgrPrmHook")();
    EXPECT_EQ(std::memcmp(&before, &cur_op, sizeof cur_op), 0);
    EXPECT_EQ(WinTest::ShownMessageBoxes().size(), 2u);

    std::u16string terminated(u"Cladding turning additive travel path");
    terminated += u'\0';
    // Now 37 units of text, the terminator and 22 units of filling make up the 60. Only the 37
    // count, so the row for kind 3 matches.
    terminated.resize(60, u'x'); // what follows the terminator is not part of the text
    AddCurrentOp(terminated, 0);
    EntryNamed("OpMgrPrmHook")();
    EXPECT_EQ(cur_op.kind, 3);
    EXPECT_EQ(HostTest::NamesOf(cur_op), kLaserUniRot);
}

// Uses an operation that cannot be converted, since only then do both boxes appear in a single
// call.
TEST_F(ConversionTest, ThePromptAndTheFailureBoxComeFromOlvanesStringsOnTheMainWindow) {
    AddCurrentOp(u"Milling pocket", 0);
    WinTest::ScriptMessageBoxAnswers({IDYES});
    EntryNamed("RegenNciHook")();
    const auto boxes = WinTest::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, MainFrameWindow());
    EXPECT_EQ(boxes[0].text, kPromptText);
    EXPECT_EQ(boxes[0].caption, kCaption);
    EXPECT_EQ(boxes[0].type, MB_YESNO);
    EXPECT_EQ(boxes[1].owner, MainFrameWindow());
    EXPECT_EQ(boxes[1].text, kFailureText);
    EXPECT_EQ(boxes[1].caption, kCaption);
    EXPECT_EQ(boxes[1].type, MB_OK);
    // Nothing was carried out for an operation that could not be converted.
    EXPECT_TRUE(HostTest::NciManagerCalls().empty());
}

// Three boxes are expected: the prompt and the failure box from the geometry entry, then the
// identification box from m_main.
TEST_F(ConversionTest, WithoutAMainWindowTheBoxesHaveNoOwner) {
    HostTest::SetMainFramePresent(false);
    AddCurrentOp(u"Milling pocket", 0);
    WinTest::ScriptMessageBoxAnswers({IDYES});
    EntryNamed("OpMgrGeomHook")();
    EntryNamed("m_main")();
    const auto boxes = WinTest::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& box : boxes)
        EXPECT_EQ(box.owner, nullptr);
}

// The four call lists checked at the end belong to the four follow-up actions, so whichever action
// an entry is tied to would be noticed if it ran.
TEST_F(ConversionTest, AnsweredNoNothingIsWrittenAndNoActionRuns) {
    for (const char* entry : {"OpMgrPrmHook", "BKOpMgrPrmHook", "WAOpMgrPrmHook", "RegenNciHook",
                              "BKRegenNciHook", "WARegenNciHook", "OpMgrGeomHook", "OpMgrGeomOutlHook"}) {
        SCOPED_TRACE(entry);
        HostTest::Reset();
        const long opId = AddCurrentOp(u"QUBA outline additive travel path", 0);
        const operation before = cur_op;
        // The operation list's own copy is compared too, because a follow-up action stores cur_op
        // there and a look at cur_op alone would miss that.
        const OperationNames listed = ListedNames(opId);
        WinTest::ScriptMessageBoxAnswers({IDNO});

        EXPECT_EQ(EntryNamed(entry)(), 0);

        // A refusal is not a failure: the prompt is the only box.
        EXPECT_EQ(WinTest::ShownMessageBoxes().size(), 1u);
        EXPECT_EQ(std::memcmp(&before, &cur_op, sizeof cur_op), 0);
        EXPECT_EQ(ListedNames(opId), listed);
        EXPECT_TRUE(HostTest::OperationManagerCalls().empty());
        EXPECT_TRUE(HostTest::NciManagerCalls().empty());
        EXPECT_TRUE(HostTest::PickRequests().empty());
        EXPECT_TRUE(HostTest::ChainManagerCalls().empty());
    }
}

TEST_F(ConversionTest, EveryEntryLeavesTheResourceHandleAsItFoundIt) {
    const HINSTANCE olvane = olvane_test::OlvaneModule();
    for (const char* entry : {"m_main", "OpMgrPrmHook", "BKOpMgrPrmHook", "WAOpMgrPrmHook", "RegenNciHook",
                              "BKRegenNciHook", "WARegenNciHook", "OpMgrGeomHook", "OpMgrGeomOutlHook"}) {
        // Both answers are tried because PromptConvertOp returns early on No, and the handle has
        // to be restored on that path as well.
        for (const int answer : {IDYES, IDNO}) {
            SCOPED_TRACE(std::string(entry) + (answer == IDYES ? " yes" : " no"));
            AddCurrentOp(u"ZeraVar outline additive travel path", 0);
            WinTest::ScriptMessageBoxAnswers({answer});
            EntryNamed(entry)();
            EXPECT_EQ(AfxGetResourceHandle(), hostResources);
        }
    }
    // Already Olvane's module: it stays current.
    AfxSetResourceHandle(olvane);
    // The handle must return to what it was before the call, which here is Olvane's own and not
    // the host's.
    WinTest::ScriptMessageBoxAnswers({IDYES});
    EntryNamed("OpMgrPrmHook")();
    EXPECT_EQ(AfxGetResourceHandle(), olvane);
    EXPECT_EQ(WinTest::ShownMessageBoxes().back().text, kPromptText);
}

TEST_F(ConversionTest, TheIdentificationBox) {
    EXPECT_EQ(EntryNamed("m_main")(), 0);
    const auto boxes = WinTest::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, MainFrameWindow());
    EXPECT_EQ(boxes[0].text, L"This is the Olvane add-in");
    EXPECT_EQ(boxes[0].caption, L"Olvane");
    EXPECT_EQ(boxes[0].type, MB_OK);
}

// Looked up through OlvaneSymbol and cast, because this entry takes an argument while those called
// through EntryNamed take none.
TEST_F(ConversionTest, TheVersionHandshake) {
    const auto version = reinterpret_cast<olvane_test::VersionEntry>(olvane_test::OlvaneSymbol("m_version"));
    ASSERT_NE(version, nullptr);
    // Both ends and the middle of 2300..2399 come back unchanged. The neighbours 2299 and 2400,
    // zero and negative numbers are answered with 2300.
    const std::pair<int, int> cases[] = {{2300, 2300}, {2350, 2350}, {2399, 2399}, {2400, 2300},
                                         {2299, 2300}, {0, 2300},    {-1, 2300},   {INT32_MIN, 2300}};
    for (const auto& [asked, answered] : cases)
        EXPECT_EQ(version(asked), answered) << asked;
}

} // namespace
