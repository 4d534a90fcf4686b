/*
 * Checks entity picking against a script instead of a user. ScriptPicks queues the answers,
 * SelectEnts takes one per call and filters it by the type mask, and the prompts and arguments are
 * logged for later checks. The last test covers setting and clearing selection bits over the
 * stored entities. Picks name entities by id, so these must be stored before the script is
 * written.
 */
#include "HostFixture.h"

#include "host/HostApp.h"
#include "host/Selection.h"

namespace {

using SelectionTest = HostFixture;

constexpr std::int32_t kSolidType = SOLID_ID;

TEST_F(SelectionTest, PicksFollowTheScriptAndTheMask) {
    const ent line = StoreLine({0, 0, 0}, {1, 0, 0});
    ent solid{};
    solid.type = kSolidType;
    solid = Store(solid);
    // The first answer accepts a line, a solid and an id that was never stored; the second is a
    // cancelled pick.
    HostTest::ScriptPicks({{true, {line.id, solid.id, 99}}, {false, {solid.id}}});

    HostGaf::UtArray<DB_LIST_ENT*> picked(10);
    bool ok = false;
    SelectEnts(L"Select solids", kSolidType | SURF_ID, ok, HOST_PRESEL_IGNORE, picked, true);
    EXPECT_TRUE(ok);
    // The line falls outside the mask and 99 matches no entity, which leaves the solid.
    ASSERT_EQ(picked.GetSize(), 1);
    EXPECT_EQ(picked[0], solid.eptr);
    EXPECT_TRUE(HostTest::PromptShown());
    clearprompt();
    EXPECT_FALSE(HostTest::PromptShown());

    picked.RemoveAll();
    SelectEnts(L"again", kSolidType, ok, HOST_PRESEL_IGNORE, picked, true);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(picked.IsEmpty());
    // ok is false from the cancelled pick, so it is set again to show that a call with no script
    // left clears it.
    ok = true;
    SelectEnts(L"unscripted", kSolidType, ok, HOST_PRESEL_IGNORE, picked, true);
    EXPECT_FALSE(ok);
    EXPECT_EQ(HostTest::PickPrompts(),
              (std::vector<std::wstring>{L"Select solids", L"again", L"unscripted"}));
}

TEST_F(SelectionTest, APickedEntityMarkedStaleIsGoneWhenThePickReturns) {
    ent first{};
    first.type = SOLID_ID;
    first = Store(first);
    ent mesh{};
    mesh.type = PMESH_ID;
    mesh = Store(mesh);
    // The last list names entities that go stale during the pick. The mesh is still returned, but
    // its node can no longer be read, so callers must check the result of get_ent_from_eptr.
    HostTest::ScriptPicks({{true, {first.id, mesh.id}, {mesh.id}}});

    HostGaf::UtArray<DB_LIST_ENT*> picked(10);
    bool ok = false;
    SelectEnts(L"Pick", SOLID_ID | PMESH_ID, ok, HOST_PRESEL_IGNORE, picked, false);
    ASSERT_TRUE(ok);
    ASSERT_EQ(picked.GetSize(), 2);
    ent read{};
    EXPECT_EQ(get_ent_from_eptr(picked[0], read), 0);
    EXPECT_NE(get_ent_from_eptr(picked[1], read), 0);
    EXPECT_EQ(HostTest::DeletedEntityCount(), 1u);

    const auto requests = HostTest::PickRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].prompt, L"Pick");
    EXPECT_EQ(requests[0].typeMask, SOLID_ID | PMESH_ID);
    EXPECT_EQ(requests[0].preselection, HOST_PRESEL_IGNORE);
    EXPECT_FALSE(requests[0].allowMany);
}

TEST_F(SelectionTest, SelectionBitsAreSetAndClearedOnTheEntitiesOfTheMask) {
    ent solid{};
    solid.type = SOLID_ID;
    // Set before storing, so that the database copy starts with bit 4 on.
    sel_bit_turn_on(solid, 4);
    solid = Store(solid);
    ent line{};
    line.type = L_ID;
    sel_bit_turn_on(line, 4);
    line = Store(line);

    // With 0, 4, 1, 5 the solid loses bit 4 and gains bit 5. The line is outside the mask and
    // keeps both as they were.
    set_clr_sel_bits(0, 4, 1, 5, SOLID_ID | SURF_ID, true, false);
    const auto entities = HostTest::DatabaseEntities();
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_FALSE(sel_bit_is_on(entities[0], 4));
    EXPECT_TRUE(sel_bit_is_on(entities[0], 5));
    EXPECT_TRUE(sel_bit_is_on(entities[1], 4));
    EXPECT_FALSE(sel_bit_is_on(entities[1], 5));
    EXPECT_EQ(HostTest::SelectionBitsCalls(),
              (std::vector<HostTest::SelectionBitsCall>{{0, 4, 1, 5, SOLID_ID | SURF_ID, true, false}}));
}

} // namespace
