// Profiles and point lists into host entities, chains and contour records, and the round trips back.
#include "peloconversions.h"

#include "FreshHost.h"

#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/HostCoreBase.h"
#include "host/HostCurveSurfGeom.h"
#include "profile/ArcEnt.h"
#include "profile/EllipseEnt.h"
#include "profile/LineEnt.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Arc angles in these tests are radians, so kPi stands for a half circle and 3 * kPi / 2 for the
// lowest point of a circle.
constexpr double kPi = 3.141592653589793;
// In this view a line's point (x, y, z) is stored as world (x, -z, y). The view point (1, 2, 3),
// for example, becomes (1, -3, 2).
constexpr short kFront = 2;

using HostTest::HostCall;

// Collects the chains that a test builds, so that a failed ASSERT, which leaves the test early,
// still gets them released in TearDown.
class ProfileToHostTest : public FreshHost {
protected:
    void TearDown() override {
        // The loop variable is a reference because free_chains takes the address of the chain
        // pointer held in the list.
        for (CHAIN*& chain : m_chains)
            free_chains(&chain);
        // The base fixture goes last, so the chains are released while the host set up for the
        // test still stands.
        FreshHost::TearDown();
    }

    // Frees the chain at the end of the test.
    CHAIN* Keep(CHAIN* chain) {
        // A null chain is handed back but not remembered. This lets a test wrap the conversion
        // call directly and check the result for null afterwards.
        if (chain)
            m_chains.push_back(chain);
        return chain;
    }

private:
    std::vector<CHAIN*> m_chains;
};

std::shared_ptr<ProfileEnt> Line(VectorEnt from, VectorEnt to) {
    return std::make_shared<LineEnt>(from, to);
}

// The sign of the sweep gives the direction: positive runs counter-clockwise from the start angle,
// negative clockwise. The fields are set directly, with no check that the values make sense.
std::shared_ptr<ProfileEnt> Arc(VectorEnt centre, double radius, double start, double sweep) {
    auto arc = std::make_shared<ArcEnt>();
    arc->m_center = centre;
    arc->m_radius = radius;
    arc->m_startAngle = start;
    arc->m_sweepAngle = sweep;
    return arc;
}

// Only the sweep varies between callers. The centre off the origin, the unequal radii and the
// rotation of 0.3 make a mixed-up field show in the end points.
std::shared_ptr<ProfileEnt> Ellipse(double sweep) {
    auto ellipse = std::make_shared<EllipseEnt>();
    ellipse->m_center = {1, 2, 3};
    ellipse->m_majorRadius = 4;
    ellipse->m_minorRadius = 2;
    ellipse->m_angle = 0.3;
    ellipse->m_startAngle = 0.5;
    ellipse->m_sweepAngle = sweep;
    return ellipse;
}

// The profile shares the entities with the caller. Tests that keep their own pointer rely on this
// to move an entity after it was added.
std::shared_ptr<Profile> ProfileOf(const std::vector<std::shared_ptr<ProfileEnt>>& entities) {
    auto profile = std::make_shared<Profile>();
    for (const auto& entity : entities)
        profile->Add(entity);
    return profile;
}

// A closed slot at height 2: a line, a half circle, a line back and a half circle home.
std::shared_ptr<Profile> Slot() {
    // Each entity starts where the one before ends. The first arc goes from (4, 0) round to (4,
    // 2), the second from (0, 2) to (0, 0), which is where the first line began.
    return ProfileOf({Line({0, 0, 2}, {4, 0, 2}), Arc({4, 1, 2}, 1, 3 * kPi / 2, kPi),
                      Line({4, 2, 2}, {0, 2, 2}), Arc({0, 1, 2}, 1, kPi / 2, kPi)});
}

void ExpectNear(const VectorEnt& a, const VectorEnt& b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Compares entity by entity, so order and direction must match as well as shape. The size check
// returns from this helper before a shorter profile could be indexed past its end, but the calling
// test goes on.
void ExpectSameGeometry(const Profile& actual, const Profile& expected, double tolerance) {
    ASSERT_EQ(actual.m_entities.size(), expected.m_entities.size());
    for (std::size_t i = 0; i < expected.m_entities.size(); ++i) {
        const ProfileEnt& a = *actual.m_entities[i];
        const ProfileEnt& e = *expected.m_entities[i];
        EXPECT_EQ(a.EntType(), e.EntType()) << i;
        ExpectNear(a.StartPt(), e.StartPt(), tolerance);
        ExpectNear(a.EndPt(), e.EndPt(), tolerance);
        // End points alone can't tell which way an arc bulges. The slot's first arc joins (4, 0)
        // and (4, 2) through (5, 1); run the other way it would pass (3, 1) with the same ends.
        ExpectNear(a.CalcPoint(0.5), e.CalcPoint(0.5), tolerance);
    }
}

TEST_F(ProfileToHostTest, LinesAndArcsAreStoredFromTheViewsCoordinates) {
    ent line{};
    ASSERT_TRUE(ProfEntToHostEnt(Line({1, 2, 3}, {4, 5, 6}), kFront, 8, 9, line));
    EXPECT_EQ(line.type, L_ID);
    EXPECT_NE(line.id, 0);
    EXPECT_EQ(line.color, 8);
    EXPECT_EQ(line.level, 9);
    EXPECT_EQ(line.u.li.e1.y, -3.0); // front view: view z is world -y
    EXPECT_EQ(line.u.li.e1.z, 2.0);
    ent arc{};
    ASSERT_TRUE(ProfEntToHostEnt(Arc({1, 2, 3}, 2, 0.25, -1.0), kFront, 8, 9, arc));
    EXPECT_EQ(arc.type, A_ID);
    EXPECT_EQ(arc.u.ar.view, kFront);
    // Unlike the line, the arc keeps its centre in view coordinates and names the view in its
    // record. The centre's y therefore stays 2 instead of turning into -3.
    EXPECT_EQ(arc.u.ar.c.y, 2.0);
    EXPECT_EQ(arc.u.ar.sa, 0.25);
    EXPECT_EQ(arc.u.ar.sw, -1.0);
    EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(ProfileToHostTest, EllipsesIgnoreTheViewAndRunCounterClockwise) {
    // With start angle 0.5, the sweep 2.0 ends at 2.5 and the sweep -2.0 at -1.5. The second is
    // stored counter-clockwise, from -1.5 up to 0.5.
    for (const double sweep : {2.0, -2.0}) {
        const auto ellipse = Ellipse(sweep);
        ent inTop{};
        ent inFront{};
        ASSERT_TRUE(ProfEntToHostEnt(ellipse, 1, 8, 9, inTop));
        ASSERT_TRUE(ProfEntToHostEnt(ellipse, kFront, 8, 9, inFront));
        EXPECT_EQ(inTop.type, NB_ID);
        EXPECT_NE(inTop.id, inFront.id);
        // The two records have different ids but must agree in every byte of their geometry. Both
        // start zeroed, so bytes that the conversion doesn't write compare equal too.
        EXPECT_EQ(std::memcmp(&inTop.u, &inFront.u, sizeof inTop.u), 0) << sweep;
        p_3d start{};
        p_3d end{};
        ASSERT_TRUE(curve_endpoints(inTop, start, end));
        // A clockwise ellipse is stored with its ends exchanged, so the expected start and end
        // change places when the sweep is negative.
        const VectorEnt& from = sweep > 0 ? ellipse->StartPt() : ellipse->EndPt();
        const VectorEnt& to = sweep > 0 ? ellipse->EndPt() : ellipse->StartPt();
        ExpectNear({start.x, start.y, start.z}, from, 1e-12);
        ExpectNear({end.x, end.y, end.z}, to, 1e-12);
    }
}

TEST_F(ProfileToHostTest, FailedConversionsStoreNothing) {
    ent record{};
    // A marker value that no conversion here would write. It is still there after the null entity
    // and the failed ellipse, which shows that the caller's record isn't touched in those cases.
    record.type = 77;
    EXPECT_FALSE(ProfEntToHostEnt(nullptr, 1, 1, 1, record));
    HostTest::FailCall(HostCall::CalcEllipse);
    EXPECT_FALSE(ProfEntToHostEnt(Ellipse(1.0), 1, 1, 1, record));
    EXPECT_EQ(record.type, 77);
    // The failure is used up by the next store. The zero-length line after it reaches the host
    // normally and is turned down for its own geometry.
    HostTest::FailCall(HostCall::StoreEnt);
    EXPECT_FALSE(ProfEntToHostEnt(Line({0, 0, 0}, {1, 0, 0}), 1, 1, 1, record));
    EXPECT_FALSE(ProfEntToHostEnt(Line({0, 0, 0}, {0, 0, 0}), 1, 1, 1, record)); // refused by the host
    EXPECT_TRUE(Stored().empty());
}

TEST_F(ProfileToHostTest, OneRecordPerEntryAndFalseWhenAnyFailed) {
    const auto profile = ProfileOf({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {2, 0, 0}), Ellipse(1.0)});
    std::vector<ent> records;
    // The index counts from zero, so the first of the three stores fails. The other two entities
    // are still converted, and the overall result is false.
    HostTest::FailCall(HostCall::StoreEnt, 0);
    EXPECT_FALSE(ProfileToHostEnts(profile, 1, 1, 1, records));
    ASSERT_EQ(records.size(), 3u);
    // The failed entity keeps its place as a record with id 0, so record i still belongs to entity
    // i of the profile.
    EXPECT_EQ(records[0].id, 0);
    EXPECT_NE(records[1].id, 0);
    EXPECT_NE(records[2].id, 0);
    // The list starts with a foreign value to show that the call replaces the caller's contents
    // instead of appending to them.
    std::vector<long> ids = {99};
    EXPECT_TRUE(ProfileToHostEnts(profile, 1, 1, 1, ids));
    // The earlier call used ids 1 and 2 for its two successful stores. The failed store took none,
    // so numbering goes on at 3.
    EXPECT_EQ(ids, (std::vector<long>{3, 4, 5}));
    // An empty profile counts as success and clears the list, while a null profile is a failure.
    EXPECT_TRUE(ProfileToHostEnts(ProfileOf({}), 1, 1, 1, ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(ProfileToHostEnts(nullptr, 1, 1, 1, ids));
}

TEST_F(ProfileToHostTest, ChainAcceptsGapsUpToTheChainTolerance) {
    // Accepted gaps of 1e-5 and just above are wider than the join of chain ends (below 1e-5): the entities
    // after such a gap touch neither end and stay out of the chain.
    struct Case {
        double gap;
        bool accepted;
        std::size_t entries;
    };
    // The second line starts c.gap beyond the first and the third meets the second exactly. At a
    // gap of 1e-5 the second can't join, so the third finds no end to join either and one entry
    // remains.
    for (const Case& c : {Case{0.0, true, 3}, Case{9e-6, true, 3}, Case{1e-5, true, 1},
                          Case{1.000005e-5, true, 1}, Case{1.1e-5, false, 0}}) {
        const auto profile =
            ProfileOf({Line({0, 0, 0}, {1, 0, 0}), Line({1 + c.gap, 0, 0}, {1 + c.gap, 1, 0}),
                       Line({1 + c.gap, 1, 0}, {3, 1, 0})});
        CHAIN* chain = Keep(ProfileToChain(profile, 1, 1, 1));
        // This check doesn't stop the test, so the entry count below is guarded against a null
        // chain. The zero in the rejected case is never compared.
        EXPECT_EQ(chain != nullptr, c.accepted) << c.gap;
        if (chain) {
            EXPECT_EQ(HostTest::ChainEntries(chain).size(), c.entries) << c.gap;
        }
    }
}

TEST_F(ProfileToHostTest, ChainIsRecordedOpenOrClosed) {
    struct Case {
        std::shared_ptr<Profile> profile;
        bool open;
    };
    // The ends of this arc lie about 1e-9 apart, far within the joining distance, yet a chain made
    // from a single entity is expected to be recorded as open.
    const auto closedSingle = ProfileOf({Arc({0, 0, 0}, 1, 0, 2 * kPi - 1e-9)});
    for (const Case& c : {Case{Slot(), false}, Case{closedSingle, true},
                          Case{ProfileOf({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0})}), true}}) {
        // Clears the recorded chains of the previous case, so that exactly one record is found
        // below.
        HostTest::Reset();
        CHAIN* chain = Keep(ProfileToChain(c.profile, 1, 1, 1));
        ASSERT_NE(chain, nullptr);
        const auto recorded = HostTest::RecordedChains();
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].function, "ProfileToChain");
        // The recorded line number is part of the expected result and must agree with what
        // ProfileToChain passes to the host. The source file is matched by name only, so a
        // directory in front of it makes no difference.
        EXPECT_EQ(recorded[0].line, 190);
        EXPECT_NE(recorded[0].sourceFile.find("peloconversions.cpp"), std::string::npos);
        EXPECT_EQ(recorded[0].open, c.open);
        free_chains(&chain);
    }
}

TEST_F(ProfileToHostTest, EntitiesAwayFromTheChainsEndsAreLeftOut) {
    // The third line is moved away after the profile's gaps were measured and cached.
    auto profile = ProfileOf({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {2, 0, 0})});
    // The pointer is kept so that the line can be moved later, behind the profile's back.
    auto stray = std::make_shared<LineEnt>(VectorEnt{2, 0, 0}, VectorEnt{3, 0, 0});
    profile->Add(stray);
    // Both flag values are asked for so that both gaps are cached while the three lines still
    // touch.
    profile->MaxGap(false);
    profile->MaxGap(true);
    // Writing the end points directly leaves the cached gaps alone. The profile still passes the
    // gap check, but the stored line from (5, 5) to (6, 5) meets neither end of the chain.
    stray->m_startPt = {5, 5, 0};
    stray->m_endPt = {6, 5, 0};
    CHAIN* chain = Keep(ProfileToChain(profile, 1, 1, 1));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(HostTest::ChainEntries(chain), (std::vector<HostTest::ChainEntry>{{1, 0}, {2, 0}}));
    // Storing and chaining are separate steps: the stray line is in the database although the
    // chain doesn't refer to it.
    EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(ProfileToHostTest, EntitiesMeetingTheChainsStartRunIntoIt) {
    struct Case {
        VectorEnt from, to;
        short rev; // direction of the entry inserted at the start
    };
    // The host isn't reset between the cases, so ids run on: the first case uses 1 and 2, the
    // second 3 and 4.
    long firstId = 1; // each case stores two lines
    for (const Case& c : {Case{{0, 0, 0}, {1, 0, 0}, 0}, Case{{1, 0, 0}, {0, 0, 0}, 1}}) {
        // The second line is moved to the first one's start after the profile's gaps were cached.
        auto profile = ProfileOf({Line({1, 0, 0}, {2, 0, 0})});
        auto moved = std::make_shared<LineEnt>(VectorEnt{2, 0, 0}, VectorEnt{3, 0, 0});
        profile->Add(moved);
        profile->MaxGap(false);
        profile->MaxGap(true);
        moved->m_startPt = c.from;
        moved->m_endPt = c.to;
        CHAIN* chain = Keep(ProfileToChain(profile, 1, 1, 1));
        ASSERT_NE(chain, nullptr);
        // The moved line comes first although it was added second. Running (0, 0) to (1, 0) it
        // already leads into the chain's start and keeps its direction; running (1, 0) to (0, 0)
        // it must be reversed.
        EXPECT_EQ(HostTest::ChainEntries(chain),
                  (std::vector<HostTest::ChainEntry>{{firstId + 1, c.rev}, {firstId, 0}}));
        p_3d start{};
        // Passing 0 asks for the start of the chain and 1 for its end; a return of 0 means
        // success. Both cases must start at the origin, whichever way the moved line was drawn.
        ASSERT_EQ(chain_endpoint(chain, 0, start), 0);
        EXPECT_EQ(start.x, 0.0);
        EXPECT_EQ(start.y, 0.0);
        firstId += 2;
    }
}

TEST_F(ProfileToHostTest, ChainOffTheTopPlaneJoinsEveryEntity) {
    // Joined by the world ends of the stored entities, not by the profile's view coordinates.
    const auto profile =
        ProfileOf({Line({0, 0, 1}, {2, 0, 1}), Line({2, 0, 1}, {2, 3, 1}), Line({2, 3, 1}, {5, 3, 1})});
    // The corner (2, 0, 1) is stored as (2, -1, 0) and (2, 3, 1) as (2, -1, 3). Comparing view
    // points with these stored ends would leave the later lines out.
    CHAIN* chain = Keep(ProfileToChain(profile, kFront, 1, 1));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(HostTest::ChainEntries(chain), (std::vector<HostTest::ChainEntry>{{1, 0}, {2, 0}, {3, 0}}));
}

TEST_F(ProfileToHostTest, ChainRunsThroughAClockwiseEllipseFromItsStoredEnd) {
    // The ellipse runs clockwise from (0, 1) to (2, 0); the host keeps it the other way round.
    auto ellipse = std::make_shared<EllipseEnt>();
    ellipse->m_majorRadius = 2;
    ellipse->m_minorRadius = 1;
    ellipse->m_startAngle = kPi / 2;
    ellipse->m_sweepAngle = -kPi / 2;
    const auto profile = ProfileOf({Line({-3, 1, 0}, {0, 1, 0}), ellipse});
    CHAIN* chain = Keep(ProfileToChain(profile, 1, 1, 1));
    ASSERT_NE(chain, nullptr);
    // The line ends at (0, 1), which is the stored end of the ellipse, not its stored start. The
    // ellipse is therefore entered backwards, with direction 1, and the chain finishes at (2, 0).
    EXPECT_EQ(HostTest::ChainEntries(chain), (std::vector<HostTest::ChainEntry>{{1, 0}, {2, 1}}));
    p_3d end{};
    ASSERT_EQ(chain_endpoint(chain, 1, end), 0);
    ExpectNear({end.x, end.y, end.z}, {2, 0, 0}, 1e-12);
}

TEST_F(ProfileToHostTest, ChainFailuresFreeTheChainButKeepTheEntities) {
    const auto profile = Slot();
    EXPECT_FALSE(ProfileToChain(nullptr, 1, 1, 1));
    EXPECT_FALSE(ProfileToChain(ProfileOf({}), 1, 1, 1));
    EXPECT_FALSE(ProfileToChain(profile, 0, 1, 1)); // no substitution of plane 1
    // The third of four stores fails. The fourth is still carried out, so this attempt leaves
    // three entities behind.
    HostTest::FailCall(HostCall::StoreEnt, 2);
    EXPECT_FALSE(ProfileToChain(profile, 1, 1, 1));
    HostTest::FailCall(HostCall::RecordBoundariesAddChain);
    EXPECT_FALSE(ProfileToChain(profile, 1, 1, 1));
    HostTest::FailCall(HostCall::AddCurveToChain);
    EXPECT_FALSE(ProfileToChain(profile, 1, 1, 1));
    EXPECT_EQ(HostTest::LiveChainCount(), 0u);
    // Null, empty and plane 0 are refused before anything is stored. The store failure leaves
    // three entities, and each of the two later failures happens after all four were stored.
    EXPECT_EQ(Stored().size(), 3u + 4u + 4u);
}

TEST_F(ProfileToHostTest, ChainRoundTripsThroughContourRecords) {
    for (const short plane : {short{1}, kFront}) {
        const auto profile = Slot();
        CHAIN* chain = Keep(ProfileToChain(profile, plane, 1, 1));
        ASSERT_NE(chain, nullptr) << plane;
        const auto back = ChainToProfile(chain, plane, 0.001);
        ASSERT_TRUE(back) << plane;
        // On the front plane this holds only if the way back undoes the change to world
        // coordinates made on the way in.
        ExpectSameGeometry(*back, *profile, tol);
    }
}

TEST_F(ProfileToHostTest, ContourRecordsFromTheStartIndex) {
    // The line ends at (2, 1), the first arc turns counter-clockwise to (3, 2), and the second
    // turns clockwise to (4, 3). Both directions are needed to check the cw flag.
    const auto profile = ProfileOf({Line({0, 1, 0}, {2, 1, 0}), Arc({2, 2, 0}, 1, 3 * kPi / 2, kPi / 2),
                                    Arc({4, 2, 0}, 1, kPi, -kPi / 2)});
    long count = -1;
    // The caller owns the returned array and must release it with delete[], which the array form
    // of unique_ptr does.
    const std::unique_ptr<ctour_rec[]> records(ProfileTo_ctour_recs(profile, 2, count));
    ASSERT_NE(records, nullptr);
    // One record holds the start point and one follows for each of the three entities, so indices
    // 2 to 5 are filled.
    EXPECT_EQ(count, 4);
    const ctour_rec zero{};
    // The records before the start index are zeroed, and so is the one just after the last filled
    // record. The array is thus longer than start plus count.
    for (const int i : {0, 1, 6})
        EXPECT_EQ(std::memcmp(&records[i], &zero, sizeof zero), 0) << i;
    EXPECT_EQ(records[2].kind, 'L');
    EXPECT_EQ(records[2].x, 0.0);
    EXPECT_EQ(records[2].y, 1.0);
    EXPECT_EQ(records[3].kind, 'L');
    EXPECT_EQ(records[4].kind, 'A');
    EXPECT_EQ(records[4].cw, 0);
    EXPECT_EQ(records[5].kind, 'A');
    EXPECT_EQ(records[5].cw, 1);
    EXPECT_EQ(records[5].cx, 4.0);
    const auto back = ProfileFrom_ctour_recs(records.get(), 0.0, 2, 1, 1, count);
    ASSERT_TRUE(back);
    ExpectSameGeometry(*back, *profile, 1e-12);
}

TEST_F(ProfileToHostTest, ContourRecordsOfEllipsesAndBadArguments) {
    long count = -1;
    // The negative start index is treated as 0: the start point lands in record 0 and the end
    // point in record 1. The ellipse is reduced to one straight step between its ends.
    const std::unique_ptr<ctour_rec[]> records(ProfileTo_ctour_recs(ProfileOf({Ellipse(1.0)}), -4, count));
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(records[1].kind, 'L');
    EXPECT_NEAR(records[1].x, Ellipse(1.0)->EndPt().x, 1e-15);
    count = -1;
    EXPECT_EQ(ProfileTo_ctour_recs(nullptr, 0, count), nullptr);
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_EQ(ProfileTo_ctour_recs(ProfileOf({}), 0, count), nullptr);
    EXPECT_EQ(count, 0);
    count = -1;
    // A start index this large leaves no room to add the record count without overflow. It is
    // refused like the empty inputs, with a null result and a count of 0.
    EXPECT_EQ(ProfileTo_ctour_recs(Slot(), LONG_MAX, count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(ProfileToHostTest, PointsAreStoredInWorldCoordinates) {
    PointList points;
    points.push_back({1, 2, 3});
    points.push_back({4, 5, 6});
    std::vector<ent> records;
    ASSERT_TRUE(PointsToHostEnts(points, kFront, 4, 5, records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].type, P_ID);
    // The points are taken as world points already. Converted from the front view, (4, 5, 6) would
    // have had y = -6.
    EXPECT_EQ(records[1].u.pt.pt.y, 5.0);
    HostTest::FailCall(HostCall::StoreEnt, 1);
    EXPECT_FALSE(PointsToHostEnts(points, 1, 4, 5, records));
    // The failed point gets no record here. ProfileToHostEnts, by contrast, keeps a record with id
    // 0 for a failed entity.
    EXPECT_EQ(records.size(), 1u);
    EXPECT_TRUE(PointsToHostEnts(PointList(), 1, 4, 5, records));
}

TEST_F(ProfileToHostTest, PointChainsUsePlaneOneBelowOne) {
    PointList points;
    points.push_back({1, 2, 3});
    points.push_back({4, 5, 6});
    // Planes 0 and -5 must behave just like plane 1. ProfileToChain differs and refuses plane 0.
    for (const long plane : {0L, -5L, 1L}) {
        HostTest::Reset();
        CHAIN* chain = Keep(PointsToChain(points, plane, 4, 5));
        ASSERT_NE(chain, nullptr) << plane;
        EXPECT_EQ(HostTest::ChainEntries(chain), (std::vector<HostTest::ChainEntry>{{1, 0}, {2, 0}}));
        const auto recorded = HostTest::RecordedChains();
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].function, "PointsToChain");
        EXPECT_EQ(recorded[0].line, 371);
        EXPECT_TRUE(recorded[0].open);
        free_chains(&chain);
    }
    EXPECT_FALSE(PointsToChain(PointList(), 1, 4, 5));
    EXPECT_FALSE(PointsToChain(points, 99, 4, 5));
    HostTest::FailCall(HostCall::StoreEnt);
    EXPECT_FALSE(PointsToChain(points, 1, 4, 5));
    // A chain that got no entry is freed.
    PointList one;
    // With a single point, the one failed addition leaves the chain without entries. The call must
    // then return null and also give back the chain it had begun.
    one.push_back({1, 2, 3});
    HostTest::FailCall(HostCall::AddCurveToChain);
    EXPECT_FALSE(PointsToChain(one, 1, 4, 5));
    EXPECT_EQ(HostTest::LiveChainCount(), 0u);
}

} // namespace
