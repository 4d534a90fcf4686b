// Host chains and contour records into profiles, point lists and lists of profiles.
#include "peloconversions.h"

#include "FreshHost.h"
#include "PlaneHelpers.h"

#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/HostCoreBase.h"
#include "host/SysTypes.h"
#include "profile/ArcEnt.h"
#include "profile/LineEnt.h"
#include "profile/NormalizeAngle.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
// View number of the front plane, in which world z runs along the view's y.
constexpr short kFront = 2;

// Stores entities in a fresh host for each test and owns the chains built from them. The tests
// pass chain pointers around but do not free them.
class ChainConversionTest : public FreshHost {
protected:
    void TearDown() override {
        // Chains go before the base class takes the host down. The loop variable is a reference
        // because free_chain receives the address of the pointer.
        for (CHAIN*& chain : m_chains)
            free_chain(&chain);
        FreshHost::TearDown();
    }

    // Takes the record by value, so the caller's copy stays unchanged, and returns the id found in
    // the local copy after the store. Chains refer to entities by this id.
    static long Store(ent record) {
        bool ok = false;
        store_ent(record, nullptr, 1, 3, 7, main_attrib, ok, true);
        EXPECT_TRUE(ok);
        return record.id;
    }
    static long StoreLine(p_3d from, p_3d to) { return Store(HostTest::LineRecord(from, to)); }

    // Remembers the chain before handing it out, which is what lets TearDown release it.
    CHAIN* Chain(const std::vector<HostTest::ChainEntry>& entries) {
        m_chains.push_back(HostTest::MakeChain(entries));
        return m_chains.back();
    }

    // The closed square of side 4 at height 1, counter-clockwise from the origin.
    CHAIN* Square() {
        // The third side is stored from (0, 4) to (4, 4) and flagged 1, so the chain runs through
        // it backwards, from (4, 4) to (0, 4). That keeps the travel closed while exercising a
        // reversed entry.
        return Chain({{StoreLine({0, 0, 1}, {4, 0, 1}), 0},
                      {StoreLine({4, 0, 1}, {4, 4, 1}), 0},
                      {StoreLine({0, 4, 1}, {4, 4, 1}), 1},
                      {StoreLine({0, 4, 1}, {0, 0, 1}), 0}});
    }

private:
    std::vector<CHAIN*> m_chains;
};

// The remaining fields are zero. For a line only the end point matters; an arc also uses the
// centre and the direction, and both start where the previous record ended.
ctour_rec Record(char kind, double x, double y, double cx = 0, double cy = 0, bool clockwise = false) {
    ctour_rec r{};
    r.kind = static_cast<std::uint8_t>(kind);
    r.x = x;
    r.y = y;
    r.cx = cx;
    r.cy = cy;
    r.cw = clockwise ? 1 : 0;
    return r;
}

void ExpectPoint(const VectorEnt& p, double x, double y, double z, double tolerance = 1e-12) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

// The call starts at index 1 and reads 6 records, so the record of kind 0 is passed over. The
// first point only sets the start, and the unknown kind 'X' and the bad arc add nothing, which
// leaves a line, an arc and a line.
TEST_F(ChainConversionTest, ContourRecordsBecomeLinesAndArcs) {
    const std::vector<ctour_rec> records = {
        Record(0, 9, 9),   Record('L', 0, 0),       Record('L', 2, 0), Record('A', 4, 2, 2, 2, true),
        Record('X', 7, 7), Record('A', 9, 9, 0, 0), // off its circle: left out
        Record('L', 4, 5)};
    const auto profile = ProfileFrom_ctour_recs(records.data(), 3.5, 1, 12, 34, 6);
    ASSERT_TRUE(profile);
    ASSERT_EQ(profile->m_entities.size(), 3u);
    const auto& line = *profile->m_entities[0];
    EXPECT_EQ(line.EntType(), kLineEntType);
    ExpectPoint(line.StartPt(), 0, 0, 3.5);
    ExpectPoint(line.EndPt(), 2, 0, 3.5);
    EXPECT_EQ(line.m_level, 34);
    EXPECT_EQ(line.m_color, 12);
    const auto* arc = dynamic_cast<const ArcEnt*>(profile->m_entities[1].get());
    ASSERT_NE(arc, nullptr);
    ExpectPoint(arc->m_center, 2, 2, 3.5);
    EXPECT_NEAR(arc->m_radius, 2.0, 1e-15);
    // From the centre (2, 2) the arc starts at (2, 0), straight down at 3 pi / 2. Clockwise to (4,
    // 2), at angle 0, it covers three quarters of a turn, hence the negative sweep.
    EXPECT_NEAR(arc->m_startAngle, 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(arc->m_sweepAngle, -3 * kPi / 2, 1e-12);
    ExpectPoint(arc->EndPt(), 4, 2, 3.5);
    // The element after a left-out one starts at that record's point.
    ExpectPoint(profile->m_entities[2]->StartPt(), 9, 9, 3.5);
}

// An arc that ends where it starts is taken as a full turn, not as an empty arc. It is cut
// opposite the start: from (3, 1) about (1, 1) both directions pass through (-1, 1), so the second
// half starts at angle pi either way.
TEST_F(ChainConversionTest, AFullCircleBecomesTwoHalves) {
    for (const bool clockwise : {false, true}) {
        const ctour_rec records[] = {Record('L', 3, 1), Record('A', 3, 1, 1, 1, clockwise)};
        const auto profile = ProfileFrom_ctour_recs(records, 0.0, 0, 1, 1, 2);
        ASSERT_TRUE(profile);
        ASSERT_EQ(profile->m_entities.size(), 2u);
        const auto* first = dynamic_cast<const ArcEnt*>(profile->m_entities[0].get());
        const auto* second = dynamic_cast<const ArcEnt*>(profile->m_entities[1].get());
        ASSERT_TRUE(first && second);
        const double half = clockwise ? -kPi : kPi;
        EXPECT_EQ(first->m_sweepAngle, half);
        EXPECT_EQ(second->m_sweepAngle, half);
        EXPECT_EQ(first->m_startAngle, 0.0);
        EXPECT_EQ(second->m_startAngle, kPi);
        ExpectPoint(first->EndPt(), -1, 1, 0);
        ExpectPoint(second->StartPt(), -1, 1, 0);
        ExpectPoint(second->EndPt(), 3, 1, 0);
    }
}

TEST_F(ChainConversionTest, ContourRecordsThatGiveNothing) {
    const ctour_rec records[] = {Record('L', 0, 0), Record('L', 1, 0), Record('Q', 2, 0)};
    // The last argument is a number of records, not a last index: one record gives only a start
    // point and no element, while the same start with two records gives a line.
    EXPECT_FALSE(ProfileFrom_ctour_recs(records, 0, 0, 1, 1, 1));
    EXPECT_FALSE(ProfileFrom_ctour_recs(nullptr, 0, 0, 1, 1, 3));
    EXPECT_FALSE(ProfileFrom_ctour_recs(records, 0, -1, 1, 1, 2));
    EXPECT_FALSE(ProfileFrom_ctour_recs(records, 0, 1, 1, 1, 2)); // only an unknown kind
    EXPECT_TRUE(ProfileFrom_ctour_recs(records, 0, 0, 1, 1, 2));
}

TEST_F(ChainConversionTest, ChainToProfileReadsTheContourInThePlanesView) {
    // The new entities take the host's current colour and level, not those of the chained lines,
    // so both are set before converting.
    main_color = 9;
    main_level = 5;
    CHAIN* square = Square();
    const auto top = ChainToProfile(square, 1, 0.001);
    ASSERT_TRUE(top);
    ASSERT_EQ(top->m_entities.size(), 4u);
    ExpectPoint(top->m_entities[2]->StartPt(), 4, 4, 1);
    ExpectPoint(top->m_entities[2]->EndPt(), 0, 4, 1);
    EXPECT_EQ(top->m_entities[0]->m_color, 9);
    EXPECT_EQ(top->m_entities[0]->m_level, 5);
    // In the front view the square stands on its edge: not a planar contour there.
    EXPECT_FALSE(ChainToProfile(square, kFront, 0.001));
    // An unknown view number and a null chain give an empty result instead of an error.
    EXPECT_FALSE(ChainToProfile(square, 99, 0.001));
    EXPECT_FALSE(ChainToProfile(nullptr, 1, 0.001));
}

// The start angle of pi / 2 puts the start at (1, 4, 3) and the cut at (1, 0, 3). Both are the
// same for either direction, so only the sign of the half sweep tells them apart.
TEST_F(ChainConversionTest, ChainToProfileGivesAFullCircleAsHalves) {
    for (const double sweep : {2 * kPi, -2 * kPi}) {
        CHAIN* circle = Chain({{Store(HostTest::ArcRecord({1, 2, 3}, 2, kPi / 2, sweep, 1)), 0}});
        const auto profile = ChainToProfile(circle, 1, 0.001);
        ASSERT_TRUE(profile);
        ASSERT_EQ(profile->m_entities.size(), 2u);
        const auto* first = dynamic_cast<const ArcEnt*>(profile->m_entities[0].get());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->m_sweepAngle, sweep / 2);
        ExpectPoint(first->StartPt(), 1, 4, 3);
        ExpectPoint(first->EndPt(), 1, 0, 3);
        ExpectPoint(profile->m_entities[1]->EndPt(), 1, 4, 3);
    }
}

TEST_F(ChainConversionTest, ChainToProfileDefaultToleranceFollowsTheUnits) {
    // The line climbs by 0.005, which lies between the two default tolerances: too much for
    // inches, flat enough for metric.
    CHAIN* tilted = Chain({{StoreLine({0, 0, 0}, {4, 0, 0.005}), 0}});
    // Zero and negative values both ask for the default.
    for (const double tolerance : {0.0, -1.0}) {
        HostTest::SetMetric(false);
        EXPECT_FALSE(ChainToProfile(tilted, 1, tolerance)); // 0.001 in an inch part
        HostTest::SetMetric(true);
        EXPECT_TRUE(ChainToProfile(tilted, 1, tolerance)); // 0.025 in a metric part
    }
}

TEST_F(ChainConversionTest, ChainToProfileNeedsTheHostsBuffers) {
    CHAIN* square = Square();
    // The limit lies between these two sizes: 119 is just too few even for a square of four lines,
    // and one more record is enough.
    HostTest::SetNcBufferRecords(119); // 99 usable
    EXPECT_FALSE(ChainToProfile(square, 1, 0.001));
    HostTest::SetNcBufferRecords(120);
    EXPECT_TRUE(ChainToProfile(square, 1, 0.001));
    // A forced failure hits one call of the named function, so each of the two must be set up
    // separately.
    HostTest::FailCall(HostTest::HostCall::AllocNc);
    EXPECT_FALSE(ChainToProfile(square, 1, 0.001));
    HostTest::FailCall(HostTest::HostCall::ChainToCtourArray);
    EXPECT_FALSE(ChainToProfile(square, 1, 0.001));
}

// Each line is 2 long and the spacing is 1, so each gives two pieces. The second is stored from
// (2, 2) to (2, 0) but flagged as reversed, so its pieces climb from (2, 0) through (2, 1) to (2,
// 2).
TEST_F(ChainConversionTest, SampledChainRunsThroughReversedEntriesFromTheirEnd) {
    CHAIN* chain = Chain({{StoreLine({0, 0, 0}, {2, 0, 0}), 0}, {StoreLine({2, 2, 0}, {2, 0, 0}), 1}});
    const auto profile = ChainTo3DProfile(chain, 0.001, 1.0, 0);
    ASSERT_TRUE(profile);
    ASSERT_EQ(profile->m_entities.size(), 4u);
    ExpectPoint(profile->m_entities[1]->EndPt(), 2, 0, 0);
    ExpectPoint(profile->m_entities[2]->StartPt(), 2, 0, 0);
    ExpectPoint(profile->m_entities[2]->EndPt(), 2, 1, 0);
    ExpectPoint(profile->m_entities[3]->EndPt(), 2, 2, 0);
    for (const auto& entity : profile->m_entities) {
        // Level and colour are fixed by the conversion and do not come from the chained entities.
        EXPECT_EQ(entity->m_level, 1111);
        EXPECT_EQ(entity->m_color, 6);
    }
}

TEST_F(ChainConversionTest, SampledChainClosesGapsAndTurnsIntoThePlane) {
    // A gap of 0.001 between the lines: the second starts at the first one's end.
    CHAIN* chain = Chain({{StoreLine({0, 0, 0}, {2, 0, 3}), 0}, {StoreLine({2.001, 0, 3}, {4, 0, 3}), 0}});
    // A spacing of 10 exceeds both lines, so each stays a single piece. Plane 0 leaves the points
    // in world coordinates, which makes this result the reference for the rotated one.
    const auto own = ChainTo3DProfile(chain, 0.001, 10.0, 0);
    ASSERT_TRUE(own);
    ASSERT_EQ(own->m_entities.size(), 2u);
    ExpectPoint(own->m_entities[1]->StartPt(), 2, 0, 3);
    const auto front = ChainTo3DProfile(chain, 0.001, 10.0, kFront);
    ASSERT_TRUE(front);
    ASSERT_EQ(front->m_entities.size(), 2u);
    const auto m = GetGtePlane(kFront);
    // The turned profile must equal the unturned one put through the plane's matrix about the
    // world origin, end by end, including the joint where the gap was closed.
    for (std::size_t i = 0; i < 2; ++i) {
        for (const bool atEnd : {false, true}) {
            const VectorEnt& mine = atEnd ? own->m_entities[i]->EndPt() : own->m_entities[i]->StartPt();
            const VectorEnt& theirs = atEnd ? front->m_entities[i]->EndPt() : front->m_entities[i]->StartPt();
            ExpectPoint(theirs, mine.Transform(m, VectorEnt()).x, mine.Transform(m, VectorEnt()).y,
                        mine.Transform(m, VectorEnt()).z);
        }
    }
    ExpectPoint(front->m_entities[1]->EndPt(), 4, 3, 0); // front view: world z is view y
}

// The arc ends at (0, 1, 0), where the spline begins, so the path is continuous once the point
// between them is ignored. The number of pieces depends on the sampling, so only a lower bound is
// checked.
TEST_F(ChainConversionTest, SampledChainWithArcsSplinesAndPoints) {
    ent arc = HostTest::ArcRecord({0, 0, 0}, 1.0, 0.0, kPi / 2, 1);
    const long arcId = Store(arc);
    const long splineId = Store(HostTest::SplineRecord(S_ID, 1, {{0, 1, 0}, {-3, 1, 0}}));
    ent point{};
    point.type = P_ID;
    point.u.pt.pt = {7, 7, 7};
    const long pointId = Store(point);
    CHAIN* chain = Chain({{arcId, 0}, {pointId, 0}, {splineId, 0}});
    const auto profile = ChainTo3DProfile(chain, 0.01, 0.5, 0);
    ASSERT_TRUE(profile);
    ASSERT_GE(profile->m_entities.size(), 4u);
    ExpectPoint(profile->m_entities.front()->StartPt(), 1, 0, 0);
    ExpectPoint(profile->m_entities.back()->EndPt(), -3, 1, 0, 1e-15);
    for (const auto& entity : profile->m_entities)
        EXPECT_LT(entity->StartPt().x, 1.0 + 1e-12); // the point entity added nothing
}

// Lines are divided by the spacing and arcs by the tolerance, so a value that is not positive
// leaves the entity without points. The conversion then returns nothing at all, not a partial
// profile.
TEST_F(ChainConversionTest, SampledChainFailsWhenAnEntityGivesNoPoints) {
    CHAIN* line = Chain({{StoreLine({0, 0, 0}, {2, 0, 0}), 0}});
    EXPECT_FALSE(ChainTo3DProfile(line, 0.001, 0.0, 0));
    EXPECT_FALSE(ChainTo3DProfile(line, 0.001, -2.0, 0));
    CHAIN* arc = Chain({{Store(HostTest::ArcRecord({0, 0, 0}, 1, 0, 1, 1)), 0}});
    EXPECT_FALSE(ChainTo3DProfile(arc, 0.0, 1.0, 0));
    EXPECT_FALSE(ChainTo3DProfile(nullptr, 0.001, 1.0, 0));
    EXPECT_FALSE(ChainTo3DProfile(Chain({}), 0.001, 1.0, 0));
    // The failure is used up by the next call, so the same chain converts again right after it.
    HostTest::FailCall(HostTest::HostCall::ChainToEptrs);
    EXPECT_FALSE(ChainTo3DProfile(line, 0.001, 1.0, 0));
    EXPECT_TRUE(ChainTo3DProfile(line, 0.001, 1.0, 0));
}

// Lists the number of entities per profile, in list order, so a test can compare the whole split
// at once.
std::vector<std::size_t> PieceSizes(const ProfileList& list) {
    std::vector<std::size_t> sizes;
    for (const auto& piece : list.m_profiles)
        sizes.push_back(piece->m_entities.size());
    return sizes;
}

TEST_F(ChainConversionTest, SampledChainSplitsAtSharpJointsKeepingEveryEntity) {
    using Sizes = std::vector<std::size_t>;
    // Its corners turn by pi / 2: more than a tolerance of 0.1, so it splits into four, but less
    // than pi, so it stays whole. With spacing 2 each side has two pieces, and their straight
    // joints do not split.
    CHAIN* square = Square();
    CHAIN* straight = Chain({{StoreLine({0, 0, 0}, {4, 0, 0}), 0}});
    CHAIN* bent = Chain({{StoreLine({0, 0, 0}, {1, 0, 0}), 0}, {StoreLine({1, 0, 0}, {2, 0.1, 0}), 0}});
    // The angle at the joint of the bent chain, about 0.0997. A tolerance 1e-9 below it still
    // joins the lines and one 2e-8 below it splits them, so the comparison has a small slack
    // between the two.
    const double bend = std::atan(0.1);
    struct Case {
        CHAIN* chain;
        double angleTol;
        double spacing;
        Sizes sizes;
    };
    // A null chain gives a list with one empty profile, hence the size {0}, not an empty or null
    // list.
    for (const Case& c :
         {Case{square, 0.1, 10, {1, 1, 1, 1}}, Case{square, kPi, 10, {4}}, Case{square, 0.1, 2, {2, 2, 2, 2}},
          Case{straight, 0.1, 1, {4}}, Case{straight, 0.1, 10, {1}}, Case{bent, bend - 1e-9, 10, {2}},
          Case{bent, bend - 2e-8, 10, {1, 1}}, Case{nullptr, 0.1, 10, {0}}}) {
        // This overload takes the angle tolerance first and returns a list; the one that starts
        // with the chain returns a single profile.
        const auto list = ChainTo3DProfile(c.angleTol, c.chain, 0.001, c.spacing);
        ASSERT_TRUE(list);
        EXPECT_EQ(PieceSizes(*list), c.sizes) << c.angleTol << " " << c.spacing;
    }
    // The pieces keep the travel order: each starts where the one before it ends.
    const auto pieces = ChainTo3DProfile(0.1, square, 0.001, 2);
    for (std::size_t i = 1; i < pieces->m_profiles.size(); ++i)
        ExpectPoint(pieces->m_profiles[i]->m_entities.front()->StartPt(),
                    pieces->m_profiles[i - 1]->m_entities.back()->EndPt().x,
                    pieces->m_profiles[i - 1]->m_entities.back()->EndPt().y, 1);
}

// Collecting stops at the first entity that is not a point. The chain holds three points, a line
// and the first point again, and the result has 3, not 4. A line in front therefore gives an empty
// list, as do a null and an empty chain.
TEST_F(ChainConversionTest, ChainsToPointsTakesTheLeadingPoints) {
    std::vector<HostTest::ChainEntry> entries;
    for (int i = 0; i < 3; ++i) {
        ent point{};
        point.type = P_ID;
        point.u.pt.pt = {1.0 * i, 2.0, 3.0};
        entries.push_back({Store(point), 0});
    }
    const long line = StoreLine({0, 0, 0}, {1, 1, 1});
    entries.push_back({line, 0});
    entries.push_back(entries.front());
    const PointList points = ChainsToPoints(Chain(entries));
    ASSERT_EQ(points.m_points.size(), 3u);
    EXPECT_FALSE(points.m_flag);
    ExpectPoint(points.m_points[2], 2, 2, 3);
    EXPECT_TRUE(ChainsToPoints(Chain({{line, 0}, entries.front()})).m_points.empty());
    EXPECT_TRUE(ChainsToPoints(nullptr).m_points.empty());
    EXPECT_TRUE(ChainsToPoints(Chain({})).m_points.empty());
}

} // namespace
