#include "HostFixture.h"

#include "host/Selection.h"

namespace {

using SelectionTest = HostFixture;

constexpr std::int32_t kSolidType = 0x10000;

TEST_F(SelectionTest, PicksFollowTheScriptAndTheMask) {
    const ent line = StoreLine({0, 0, 0}, {1, 0, 0});
    ent solid{};
    solid.type = kSolidType;
    solid = Store(solid);
    HostTest::ScriptPicks({{true, {line.id, solid.id, 99}}, {false, {solid.id}}});

    HostGaf::UtArray<DB_LIST_ENT*> picked(10);
    bool ok = false;
    SelectEnts(L"Select solids", kSolidType | SURF_ID, ok, HOST_PRESEL_IGNORE, picked, true);
    EXPECT_TRUE(ok);
    ASSERT_EQ(picked.GetSize(), 1);
    EXPECT_EQ(picked[0], solid.eptr);
    EXPECT_TRUE(HostTest::PromptShown());
    clearprompt();
    EXPECT_FALSE(HostTest::PromptShown());

    picked.RemoveAll();
    SelectEnts(L"again", kSolidType, ok, HOST_PRESEL_IGNORE, picked, true);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(picked.IsEmpty());
    ok = true;
    SelectEnts(L"unscripted", kSolidType, ok, HOST_PRESEL_IGNORE, picked, true);
    EXPECT_FALSE(ok);
    EXPECT_EQ(HostTest::PickPrompts(),
              (std::vector<std::wstring>{L"Select solids", L"again", L"unscripted"}));
}

} // namespace
