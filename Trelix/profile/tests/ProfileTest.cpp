/*
 * Tests a profile, an ordered sequence of shared entities with carried values and optional cached
 * results. The checks follow three concerns: who owns an entity after adding, copying or
 * transforming, which operations empty the caches, and how gaps between neighbouring entities are
 * measured and closed. Helpers build profiles from entity pointers and fill the caches with
 * made-up values, so a test can see whether an operation kept or dropped them. Arcs and ellipses
 * appear where conversion to line segments matters.
 */
#include "profile/Profile.h"

#include "profile/ArcEnt.h"
#include "profile/EllipseEnt.h"
#include "profile/NormalizeAngle.h"

#include "EntityExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

namespace {

using Matrix3 = gte::Matrix<3, 3, double>;

std::shared_ptr<LineEnt> Line(VectorEnt start, VectorEnt end) {
    return std::make_shared<LineEnt>(start, end);
}

// Uses the shared-pointer form of Add, so the profile holds the very entities passed in and a test
// can go on changing them through its own pointers. Order in the list is order in the profile.
Profile ProfileOf(std::initializer_list<std::shared_ptr<ProfileEnt>> ents) {
    Profile p;
    for (const auto& e : ents) {
        p.Add(e);
    }
    return p;
}

// The values are unrelated to the entities; only their presence matters. One flag is false on
// purpose, since an optional that holds false still counts as filled.
void FillAllCaches(Profile& p) {
    p.m_cachedFlag1 = true;
    p.m_cachedFlag2 = false;
    p.m_maxGapClosed = 1.0;
    p.m_maxGapOpen = 2.0;
    p.m_cachedValue1 = 3.0;
    p.m_cachedValue2 = 4.0;
    p.m_cachedValue3 = 5;
    p.m_cachedLine = LineEnt({1, 1, 1}, {2, 2, 2}, 7, 8);
    p.m_cachedPoint1 = VectorEnt(6, 6, 6);
    p.m_cachedPoint2 = VectorEnt(7, 7, 7);
}

void ExpectAllCachesEmpty(const Profile& p) {
    EXPECT_FALSE(p.m_cachedFlag1.has_value());
    EXPECT_FALSE(p.m_cachedFlag2.has_value());
    EXPECT_FALSE(p.m_maxGapClosed.has_value());
    EXPECT_FALSE(p.m_maxGapOpen.has_value());
    EXPECT_FALSE(p.m_cachedValue1.has_value());
    EXPECT_FALSE(p.m_cachedValue2.has_value());
    EXPECT_FALSE(p.m_cachedValue3.has_value());
    EXPECT_FALSE(p.m_cachedLine.has_value());
    EXPECT_FALSE(p.m_cachedPoint1.has_value());
    EXPECT_FALSE(p.m_cachedPoint2.has_value());
}

// Filling each record with one byte value makes records easy to tell apart in a bytewise
// comparison.
ProfileRecord RecordOf(std::uint8_t fill) {
    ProfileRecord r;
    r.bytes.fill(fill);
    return r;
}

// Level 4 and colour 5 differ from the defaults 1 and 10, so a test can see whether they reach the
// facets.
std::shared_ptr<ArcEnt> QuarterArc(double radius) {
    auto arc = std::make_shared<ArcEnt>();
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(arc->SetFromPoints({radius, 0, 0}, {0, radius, 0}, {0, 0, 0}, false));
    arc->m_level = 4;
    arc->m_color = 5;
    return arc;
}

TEST(Profile, Defaults) {
    const Profile p;
    EXPECT_TRUE(p.m_entities.empty());
    EXPECT_EQ(p.m_header1, 1111);
    EXPECT_EQ(p.m_header2, 6);
    EXPECT_EQ(p.m_header3, 6);
    EXPECT_EQ(p.m_header4, 1);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(p.m_matrix(r, c), r == c ? 1.0 : 0.0);
        }
    }
    ExpectExact(p.m_origin, {});
    EXPECT_EQ(p.m_minLength, 0.0);
    EXPECT_TRUE(p.m_records.empty());
    ExpectAllCachesEmpty(p);
}

// Add returns the index of the new entity. The reference form clones, so later edits to the
// argument are not seen; the pointer form shares, so they are. A null pointer adds nothing.
TEST(Profile, AddByReferenceClonesAndBySharedPointerShares) {
    Profile p;
    LineEnt line({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(p.Add(line), 0);
    line.SetEndPt({5, 0, 0});
    ExpectExact(p.m_entities[0]->EndPt(), {1, 0, 0});

    auto shared = Line({1, 0, 0}, {2, 0, 0});
    EXPECT_EQ(p.Add(shared), 1);
    shared->SetEndPt({3, 0, 0});
    ExpectExact(p.m_entities[1]->EndPt(), {3, 0, 0});
    EXPECT_EQ(p.m_entities[1], shared);

    Profile empty;
    EXPECT_EQ(empty.Add(std::shared_ptr<ProfileEnt>()), -1);
    EXPECT_TRUE(empty.m_entities.empty());
}

// thresholdAfter is the value of m_minLength once Add has returned.
struct MinLengthCase {
    bool sharedForm;
    double length;
    bool appended;
    double thresholdAfter;
};

// An entity shorter than m_minLength is refused with -1 in both forms. They differ after success:
// the reference form resets the threshold to 0, so it holds for one append only, while the pointer
// form keeps it at 0.5.
TEST(Profile, AddMinimumLengthRule) {
    const MinLengthCase cases[] = {
        {false, 0.2, false, 0.5}, {true, 0.2, false, 0.5}, {false, 1.0, true, 0.0},
        {true, 1.0, true, 0.5},   {false, 0.5, true, 0.0}, // a length equal to the threshold is not shorter
    };
    for (const MinLengthCase& c : cases) {
        Profile p;
        p.m_minLength = 0.5;
        // Filled for every case, so the last check can tell an append from a refusal.
        FillAllCaches(p);
        const auto line = Line({0, 0, 0}, {c.length, 0, 0});
        const std::int64_t last = c.sharedForm ? p.Add(line) : p.Add(*line);
        EXPECT_EQ(last, c.appended ? 0 : -1) << c.sharedForm << " " << c.length;
        EXPECT_EQ(p.m_entities.size(), c.appended ? 1u : 0u);
        EXPECT_EQ(p.m_minLength, c.thresholdAfter);
        // Appending empties the caches; appending nothing leaves them.
        EXPECT_EQ(p.m_cachedValue1.has_value(), !c.appended);
    }
}

// The returned pointer lets the caller change the entity, which would make cached results stale,
// so the caches are emptied on the way out. This happens for an invalid index too.
TEST(Profile, GetEntSharesAndAlwaysEmptiesTheCaches) {
    Profile empty;
    for (std::int64_t index : {-1, 0, 1}) {
        FillAllCaches(empty);
        EXPECT_EQ(empty.GetEnt(index), nullptr);
        ExpectAllCachesEmpty(empty);
    }
    Profile p = ProfileOf({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {2, 0, 0})});
    // The extreme values catch a bounds check that overflows or loses the sign.
    for (std::int64_t index : {std::int64_t{-1}, std::int64_t{2}, std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::int64_t>::max()}) {
        FillAllCaches(p);
        EXPECT_EQ(p.GetEnt(index), nullptr) << index;
        ExpectAllCachesEmpty(p);
    }
    FillAllCaches(p);
    EXPECT_EQ(p.GetEnt(1), p.m_entities[1]);
    ExpectAllCachesEmpty(p);
}

// MaxGap measures from the end of each entity to the start of the next. Passing true adds the gap
// from the last end back to the first start.
TEST(Profile, MaxGapOpenAndClosed) {
    Profile p =
        ProfileOf({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0.5, 0}, {2, 0, 0}), Line({2, 0, 0}, {0, 0.2, 0})});
    // The joints are 0.5 and 0 and the closing gap is 0.2, so both forms give 0.5.
    EXPECT_EQ(p.MaxGap(true), 0.5);
    ASSERT_TRUE(p.m_maxGapOpen.has_value());
    EXPECT_EQ(*p.m_maxGapOpen, 0.5);
    EXPECT_EQ(p.MaxGap(false), 0.5);

    Profile open =
        ProfileOf({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0}), Line({1, 1, 0}, {0, 0.3, 0})});
    EXPECT_EQ(open.MaxGap(false), 0.0);
    // A zero result from MaxGap(false) leaves this cache empty.
    EXPECT_FALSE(open.m_maxGapClosed.has_value());
    EXPECT_DOUBLE_EQ(open.MaxGap(true), 0.3);

    Profile single = ProfileOf({Line({0, 0, 0}, {3, 4, 0})});
    // A single entity has no joint, so the gap is 0. With closing included it is the distance
    // between its own ends, 5 for (3, 4).
    EXPECT_EQ(single.MaxGap(false), 0.0);
    EXPECT_EQ(single.MaxGap(true), 5.0);

    Profile empty;
    EXPECT_EQ(empty.MaxGap(true), 0.0);
    EXPECT_FALSE(empty.m_maxGapClosed.has_value());
    EXPECT_EQ(empty.MaxGap(false), 0.0);
}

TEST(Profile, MaxGapIsCachedUntilTheSequenceChanges) {
    Profile p = ProfileOf({Line({0, 0, 0}, {1, 0, 0}), Line({1, 2, 0}, {2, 0, 0})});
    EXPECT_EQ(p.MaxGap(false), 2.0);
    // Changes through entity pointers are not seen: the cached value stands.
    p.m_entities[1]->SetStartPt({1, 0, 0});
    EXPECT_EQ(p.MaxGap(false), 2.0);
    // Add empties the caches, so the gap is measured afresh. It now sees the joint repaired above,
    // and the new line starts where the second one ends.
    p.Add(Line({2, 0, 0}, {2, 0, 1}));
    EXPECT_EQ(p.MaxGap(false), 0.0);
}

// The NaN gap comes first, ahead of the real gap of 1. A running maximum that accepted it would
// keep it, because every later comparison with NaN is false.
TEST(Profile, MaxGapSkipsNaNGaps) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Profile p =
        ProfileOf({Line({0, 0, 0}, {1, 0, 0}), Line({nan, 0, 0}, {2, 0, 0}), Line({2, 1, 0}, {3, 0, 0})});
    EXPECT_EQ(p.MaxGap(false), 1.0);
}

// Each start moves onto the end of the entity before it, even across a gap of 0.001. Closing the
// loop is stricter: the first start moves onto the last end at distances of 1e-6 and 5e-6, but not
// at 2e-5. It is the start that moves; the last end stays.
TEST(Profile, SnapEndsJoinsAndCloses) {
    Profile p = ProfileOf({Line({0, 0, 0}, {1, 0, 0}), Line({1.001, 0, 0}, {2, 0, 0})});
    p.SnapEnds();
    ExpectExact(p.m_entities[1]->StartPt(), {1, 0, 0});
    ExpectExact(p.m_entities[0]->StartPt(), {0, 0, 0});

    Profile nearlyClosed = ProfileOf({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {0, 0.000001, 0})});
    FillAllCaches(nearlyClosed);
    nearlyClosed.SnapEnds();
    ExpectExact(nearlyClosed.m_entities[0]->StartPt(), {0, 0.000001, 0});
    EXPECT_TRUE(nearlyClosed.m_cachedValue1.has_value()); // SnapEnds keeps the caches

    Profile open = ProfileOf({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {0, 2e-5, 0})});
    open.SnapEnds();
    ExpectExact(open.m_entities[0]->StartPt(), {0, 0, 0});

    // A single entity whose ends nearly meet is closed on itself.
    Profile single = ProfileOf({Line({0, 0, 0}, {0, 5e-6, 0})});
    single.SnapEnds();
    ExpectExact(single.m_entities[0]->StartPt(), {0, 5e-6, 0});

    Profile empty;
    empty.SnapEnds();
    EXPECT_TRUE(empty.m_entities.empty());
}

TEST(Profile, SnapEndsRebuildsArcsThroughTheirCentres) {
    // The arc runs from (10, 0, 0) to (0, 10, 0), so its start is about 14 away from the line's
    // end. Joints are snapped whatever that distance; the line's far start at (20, 0, 0) keeps the
    // profile from being closed.
    auto arc = QuarterArc(10.0);
    Profile p = ProfileOf({Line({20, 0, 0}, {0, 10, 0}), arc});
    p.SnapEnds();
    // The line ends on the arc's start circle at another angle: the arc now starts there.
    ExpectExact(arc->StartPt(), {0, 10, 0});
}

// Lines travel with their level and colour, while an arc becomes a chain of lines with default
// ones. Eight facets is the smallest number that keeps the sag within 0.05: radius 10 over a
// quarter turn sags about 0.063 with seven and 0.048 with eight.
TEST(Profile, TransformIntoFacetsArcs) {
    auto line = std::make_shared<LineEnt>(VectorEnt(0, -5, 0), VectorEnt(10, 0, 0), 3, 9);
    auto arc = QuarterArc(10.0);
    const Profile source = ProfileOf({line, arc});
    Profile target;
    target.m_header1 = 42;
    target.m_minLength = 0.25;
    FillAllCaches(target);
    ASSERT_TRUE(source.TransformInto(target, Matrix3::Identity(), {0, 0, 0}));

    // ToPoints at 0.05 on radius 10 and a quarter turn uses 8 steps.
    ASSERT_EQ(target.m_entities.size(), 1u + 8u);
    EXPECT_EQ(target.m_entities[0]->m_level, 3);
    EXPECT_EQ(target.m_entities[0]->m_color, 9);
    ExpectExact(target.m_entities[0]->StartPt(), {0, -5, 0});
    for (std::size_t i = 1; i < target.m_entities.size(); ++i) {
        const ProfileEnt& facet = *target.m_entities[i];
        ASSERT_EQ(facet.EntType(), kLineEntType);
        EXPECT_EQ(facet.m_level, 1);
        EXPECT_EQ(facet.m_color, 10);
        // For the first facet the predecessor is the copied line, so the joint between line and
        // arc is checked as well.
        ExpectExact(facet.StartPt(), target.m_entities[i - 1]->EndPt());
        EXPECT_NEAR(facet.StartPt().Length(), 10.0, 1e-12);
    }
    ExpectExact(target.m_entities.back()->EndPt(), {0, 10, 0});
    // Only the entities travel; the target's carried values stay and its caches are emptied.
    EXPECT_EQ(target.m_header1, 42);
    EXPECT_EQ(target.m_minLength, 0.25);
    ExpectAllCachesEmpty(target);
    // The source keeps its geometry.
    ExpectExact(line->m_startPt, {0, -5, 0});
    ExpectExact(arc->m_center, {0, 0, 0});
    EXPECT_EQ(arc->m_radius, 10.0);
}

TEST(Profile, TransformIntoFacetsStayWithinTheChordTolerance) {
    std::mt19937_64 rng(23);
    std::uniform_real_distribution<double> radius(0.5, 50.0), angle(0.0, kTwoPi), coord(-20.0, 20.0);
    for (int i = 0; i < 100; ++i) {
        const double r = radius(rng);
        const VectorEnt centre(coord(rng), coord(rng), coord(rng));
        const double a = angle(rng), b = angle(rng);
        auto arc = std::make_shared<ArcEnt>();
        VectorEnt start = centre, end = centre;
        // Only x and y are written, so both ends keep the centre's z and the arc lies in a
        // horizontal plane.
        centre.CalcPolarXY(r, a, start.x, start.y);
        centre.CalcPolarXY(r, b, end.x, end.y);
        // The last argument alternates, so both directions of travel are covered.
        ASSERT_TRUE(arc->SetFromPoints(start, end, centre, i % 2 == 0));
        Profile target;
        ASSERT_TRUE(ProfileOf({arc}).TransformInto(target, Matrix3::Identity(), {0, 0, 0}));
        ExpectNear(target.m_entities.front()->StartPt(), start, 1e-9); // facets are computed, not copied
        ExpectNear(target.m_entities.back()->EndPt(), end, 1e-9);
        double length = 0.0;
        for (const auto& facet : target.m_entities) {
            // A chord is farthest from its arc at the midpoint, so the radius minus the midpoint's
            // distance from the centre is the largest deviation of the facet.
            const VectorEnt mid = (facet->StartPt() + facet->EndPt()) * 0.5;
            EXPECT_NEAR(facet->EndPt().Distance(centre), r, 1e-9);
            EXPECT_LE(r - mid.Distance(centre), 0.05 + 1e-9);
            length += facet->Length();
        }
        // Chords cut corners, so together they cannot be longer than the arc.
        EXPECT_LE(length, arc->Length() + 1e-9);
    }
}

// The origin is subtracted before the matrix is applied and is not added back. (2, 1, 5) less (1,
// 1, 0) is (1, 0, 5), and the quarter turn makes that (0, 1, 5).
TEST(Profile, TransformIntoMapsAboutTheOrigin) {
    Matrix3 turn; // a quarter turn about z
    turn(0, 1) = -1.0;
    turn(1, 0) = 1.0;
    turn(2, 2) = 1.0;
    const Profile source = ProfileOf({Line({2, 1, 5}, {3, 1, 5})});
    Profile target = ProfileOf({Line({9, 9, 9}, {8, 8, 8})});
    ASSERT_TRUE(source.TransformInto(target, turn, {1, 1, 0}));
    ASSERT_EQ(target.m_entities.size(), 2u);
    ExpectExact(target.m_entities[1]->StartPt(), {0, 1, 5});
    ExpectExact(target.m_entities[1]->EndPt(), {0, 2, 5});
    // Appended after the target's own entity, which is left as it was.
    ExpectExact(target.m_entities[0]->StartPt(), {9, 9, 9});
}

// The line ahead of the ellipse could be converted, yet it is not appended either: a refused
// transform leaves the target's entities and caches untouched.
TEST(Profile, TransformIntoRefusesEllipsesAndLeavesTheTarget) {
    auto ellipse = std::make_shared<EllipseEnt>();
    ellipse->m_majorRadius = 2.0;
    ellipse->m_minorRadius = 1.0;
    ellipse->m_sweepAngle = kHalfPi;
    const Profile source = ProfileOf({Line({0, 0, 0}, {2, 0, 0}), ellipse});
    const auto kept = Line({5, 5, 5}, {6, 6, 6});
    Profile target = ProfileOf({kept});
    FillAllCaches(target);
    EXPECT_FALSE(source.TransformInto(target, Matrix3::Identity(), {0, 0, 0}));
    ASSERT_EQ(target.m_entities.size(), 1u);
    EXPECT_EQ(target.m_entities[0], kept);
    EXPECT_TRUE(target.m_cachedLine.has_value());
}

// With nothing to append, the result tells whether the target holds any entities: false for the
// empty one, true for the filled one.
TEST(Profile, TransformIntoFromAnEmptySource) {
    const Profile source;
    Profile empty;
    EXPECT_FALSE(source.TransformInto(empty, Matrix3::Identity(), {0, 0, 0}));
    EXPECT_TRUE(empty.m_entities.empty());
    Profile filled = ProfileOf({Line({0, 0, 0}, {1, 0, 0})});
    EXPECT_TRUE(source.TransformInto(filled, Matrix3::Identity(), {0, 0, 0}));
    EXPECT_EQ(filled.m_entities.size(), 1u);
}

// Source and target are the same sequence, so the entities to copy must be settled before it
// grows. One entity becomes exactly two, the second a separate object with equal geometry.
TEST(Profile, TransformIntoItself) {
    Profile p = ProfileOf({Line({0, 0, 0}, {1, 0, 0})});
    ASSERT_TRUE(p.TransformInto(p, Matrix3::Identity(), {0, 0, 0}));
    ASSERT_EQ(p.m_entities.size(), 2u);
    EXPECT_NE(p.m_entities[0], p.m_entities[1]);
    EXPECT_TRUE(*p.m_entities[0] == *p.m_entities[1]);
}

// Assignment shares the entities but copies the other values, including caches that are filled;
// empty ones stay empty. Clear then drops only this profile's hold on the entities and its caches,
// keeping headers and records.
TEST(Profile, AssignmentSharesEntitiesAndClearKeepsTheOther) {
    Profile a = ProfileOf({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {2, 0, 0})});
    a.m_header2 = 77;
    a.m_matrix(0, 2) = 3.5;
    a.m_origin = {1, 2, 3};
    a.m_minLength = 0.125;
    a.m_records = {RecordOf(0xAB), RecordOf(0x01)};
    a.m_maxGapOpen = 0.75;
    a.m_cachedValue3 = -4;
    Profile b;
    b = a;
    ASSERT_EQ(b.m_entities.size(), 2u);
    EXPECT_EQ(b.m_entities[0], a.m_entities[0]);
    EXPECT_EQ(b.m_entities[1], a.m_entities[1]);
    EXPECT_EQ(b.m_header2, 77);
    EXPECT_EQ(b.m_matrix(0, 2), 3.5);
    ExpectExact(b.m_origin, {1, 2, 3});
    EXPECT_EQ(b.m_minLength, 0.125);
    ASSERT_EQ(b.m_records.size(), 2u);
    EXPECT_EQ(std::memcmp(b.m_records.data(), a.m_records.data(), 2 * sizeof(ProfileRecord)), 0);
    EXPECT_EQ(b.m_maxGapOpen, 0.75);
    EXPECT_EQ(b.m_cachedValue3, -4);
    EXPECT_FALSE(b.m_maxGapClosed.has_value());

    // The extra pointer allows the reference count to be read after b has let go.
    const auto first = a.m_entities[0];
    b.Clear();
    EXPECT_TRUE(b.m_entities.empty());
    EXPECT_EQ(b.m_header2, 77);
    EXPECT_EQ(b.m_records.size(), 2u);
    ExpectAllCachesEmpty(b);
    ASSERT_EQ(a.m_entities.size(), 2u);
    ExpectExact(a.m_entities[0]->EndPt(), {1, 0, 0});
    EXPECT_EQ(first.use_count(), 2); // a and this test hold it

    // Copy construction follows the same sharing as assignment.
    const Profile c(a);
    EXPECT_EQ(c.m_entities[1], a.m_entities[1]);
    EXPECT_EQ(c.m_maxGapOpen, 0.75);
}

TEST(Profile, AssignmentOfTheCachedLine) {
    const LineEnt theirs({1, 0, 0}, {2, 0, 0}, 5, 6);
    const LineEnt ours({7, 0, 0}, {8, 0, 0}, 11, 12);
    {
        Profile from, to;
        from.m_cachedLine = theirs;
        to.m_cachedLine = ours;
        // When both sides hold a line, only the points are taken over; the target's level 11 and
        // colour 12 stay.
        to = from;
        ASSERT_TRUE(to.m_cachedLine.has_value());
        ExpectExact(to.m_cachedLine->m_startPt, {1, 0, 0});
        ExpectExact(to.m_cachedLine->m_endPt, {2, 0, 0});
        EXPECT_EQ(to.m_cachedLine->m_level, 11);
        EXPECT_EQ(to.m_cachedLine->m_color, 12);
    }
    {
        Profile from, to;
        from.m_cachedLine = theirs;
        // With no line in the target, the whole line is copied, level and colour included.
        to = from;
        ASSERT_TRUE(to.m_cachedLine.has_value());
        EXPECT_EQ(to.m_cachedLine->m_level, 5);
        EXPECT_EQ(to.m_cachedLine->m_color, 6);
        ExpectExact(to.m_cachedLine->m_endPt, {2, 0, 0});
    }
    {
        Profile from, to;
        to.m_cachedLine = ours;
        // An empty source empties the target's line as well.
        to = from;
        EXPECT_FALSE(to.m_cachedLine.has_value());
    }
}

// An assignment that emptied the target before reading the source would lose everything here.
TEST(Profile, SelfAssignmentChangesNothing) {
    Profile p = ProfileOf({Line({0, 0, 0}, {1, 0, 0})});
    FillAllCaches(p);
    p.m_records = {RecordOf(3)};
    const Profile& same = p;
    p = same;
    EXPECT_EQ(p.m_entities.size(), 1u);
    EXPECT_EQ(p.m_records.size(), 1u);
    ASSERT_TRUE(p.m_cachedLine.has_value());
    EXPECT_EQ(p.m_cachedLine->m_level, 7);
}

// Unlike Clear, ResetCache leaves the entities in place.
TEST(Profile, ResetCacheEmptiesOnlyTheCaches) {
    Profile p = ProfileOf({Line({0, 0, 0}, {1, 0, 0})});
    p.m_records = {RecordOf(9)};
    FillAllCaches(p);
    p.ResetCache();
    ExpectAllCachesEmpty(p);
    EXPECT_EQ(p.m_entities.size(), 1u);
    EXPECT_EQ(p.m_records.size(), 1u);
}

} // namespace
