/*
 * Converts chains of lines and arcs into flat contour records in a chosen view with
 * chain_to_ctour_array, and checks constr_ns_arc against constr_arc_new. A contour is one 'L'
 * record for the start point followed by one record per curve, holding the curve's end point and,
 * for arcs, the centre and the sense. Convert bundles the call and its outputs, so each test only
 * picks the view, capacity, start index or tolerance it is about.
 */
#include "HostFixture.h"

#include "host/HostApp.h"

#include <cmath>
#include <vector>

namespace {

using HostTest::HostCall;

constexpr double kPi = 3.141592653589793;
constexpr short kTop = 1;
constexpr short kFront = 2;
constexpr short kBottom = 4;

class ContourTest : public HostFixture {
protected:
    static ent StoreArc(p_3d centre, double radius, double start, double sweep, short view) {
        return Store(HostTest::ArcRecord(centre, radius, start, sweep, view));
    }
};

// The outputs of one conversion; `records` is indexed as the host fills it, so the entries before
// the start index stay zero.
struct Contour {
    bool ok = false;
    double z = 0.0;
    long count = 0;
    std::vector<ctour_rec> records;
};

// Offers 60 zeroed records while the default capacity is 50. A record whose kind is still 0 was
// not written, which lets tests check both sides of the filled range.
Contour Convert(CHAIN* chain, short view, long capacity = 50, long start = 1, double tolerance = 0.001) {
    Contour c;
    c.records.assign(60, ctour_rec{});
    bool flag = false;
    chain_to_ctour_array(chain, c.records.data(), c.z, view, capacity, start, c.count, flag, true, tolerance,
                         false, c.ok);
    return c;
}

void ExpectRecord(const ctour_rec& r, char kind, double x, double y) {
    EXPECT_EQ(r.kind, kind);
    EXPECT_NEAR(r.x, x, 1e-12);
    EXPECT_NEAR(r.y, y, 1e-12);
}

TEST_F(ContourTest, LinesAndArcsBecomeRecordsFromTheStartIndex) {
    // At z = 2: line, counter-clockwise half circle, line back reversed, clockwise half circle.
    const ent a = StoreLine({0, 0, 2}, {4, 0, 2});
    // Runs from -90 degrees through half a turn, so from (4, 0) to (4, 2), joining the ends of a
    // and c.
    const ent b = StoreArc({4, 1, 2}, 1.0, -kPi / 2, kPi, kTop);
    const ent c = StoreLine({0, 2, 2}, {4, 2, 2});               // run from its end
    const ent d = StoreArc({0, 1, 2}, 1.0, -kPi / 2, kPi, kTop); // run from its end: clockwise
    CHAIN* chain = HostTest::MakeChain({{a.id, 0}, {b.id, 0}, {c.id, 1}, {d.id, 1}});
    const Contour contour = Convert(chain, kTop, 50, 2);
    ASSERT_TRUE(contour.ok);
    // The start point plus four curves, written at indexes 2 to 6; indexes 1 and 7 must stay
    // untouched.
    EXPECT_EQ(contour.count, 5);
    EXPECT_NEAR(contour.z, 2.0, 1e-15);
    EXPECT_EQ(contour.records[1].kind, 0);
    ExpectRecord(contour.records[2], 'L', 0, 0);
    ExpectRecord(contour.records[3], 'L', 4, 0);
    ExpectRecord(contour.records[4], 'A', 4, 2);
    // The sense follows the run direction: b is run as stored and stays counter-clockwise, while d
    // is run from its end and reads clockwise.
    EXPECT_EQ(contour.records[4].cw, 0);
    EXPECT_NEAR(contour.records[4].cx, 4.0, 1e-12);
    EXPECT_NEAR(contour.records[4].cy, 1.0, 1e-12);
    ExpectRecord(contour.records[5], 'L', 0, 2);
    ExpectRecord(contour.records[6], 'A', 0, 0);
    EXPECT_EQ(contour.records[6].cw, 1);
    EXPECT_EQ(contour.records[7].kind, 0);
    free_chain(&chain);
}

TEST_F(ContourTest, ArcsOfAnotherViewWithTheSameAxisAreSeenInTheTargetView) {
    // Front-view arc seen from the front view keeps its sense; from the back view (axis reversed) its sense
    // flips. Drawn in the bottom view, a counter-clockwise top-view arc reads clockwise.
    const ent arc = StoreArc({0, 0, 0}, 1.0, 0.0, kPi / 2, kTop);
    CHAIN* chain = HostTest::MakeChain({{arc.id, 0}});
    const Contour top = Convert(chain, kTop);
    // The same chain is converted again, which works because a conversion does not use it up.
    const Contour bottom = Convert(chain, kBottom);
    ASSERT_TRUE(top.ok);
    ASSERT_TRUE(bottom.ok);
    EXPECT_EQ(top.records[2].cw, 0);
    EXPECT_EQ(bottom.records[2].cw, 1);
    ExpectRecord(bottom.records[1], 'L', 1, 0);
    ExpectRecord(bottom.records[2], 'A', 0, -1); // bottom view y is world -y
    const Contour front = Convert(chain, kFront);
    EXPECT_FALSE(front.ok); // the arc stands across the front view's plane
    free_chain(&chain);
}

TEST_F(ContourTest, RefusesWhatIsNotAPlanarContourOfLinesAndArcs) {
    const ent flat = StoreLine({0, 0, 0}, {1, 0, 0});
    // Climbs by 0.01, which is above the default tolerance of 0.001 but within the 0.02 used
    // further down.
    const ent rising = StoreLine({1, 0, 0}, {2, 0, 0.01});
    const ent point = StorePoint({2, 0, 0});
    CHAIN* climbing = HostTest::MakeChain({{flat.id, 0}, {rising.id, 0}});
    CHAIN* withPoint = HostTest::MakeChain({{flat.id, 0}, {point.id, 0}});
    CHAIN* empty = HostTest::MakeChain({});
    EXPECT_FALSE(Convert(climbing, kTop).ok);
    EXPECT_TRUE(Convert(climbing, kTop, 50, 1, 0.02).ok);
    EXPECT_FALSE(Convert(withPoint, kTop).ok);
    EXPECT_FALSE(Convert(empty, kTop).ok);
    // The wide tolerance accepts this chain in the top view, so only the unknown view can cause
    // the refusal.
    EXPECT_FALSE(Convert(climbing, 99, 50, 1, 0.02).ok);
    // Three records needed.
    EXPECT_FALSE(Convert(climbing, kTop, 2, 1, 0.02).ok);
    // The start point and two lines exactly fill the capacity of 3, so the limit itself is still
    // allowed.
    EXPECT_TRUE(Convert(climbing, kTop, 3, 1, 0.02).ok);
    HostTest::FailCall(HostCall::ChainToCtourArray);
    EXPECT_FALSE(Convert(climbing, kTop, 50, 1, 0.02).ok);
    free_chain(&climbing);
    free_chain(&withPoint);
    free_chain(&empty);
}

TEST_F(ContourTest, ContourArcsAreBuiltAsByConstrArcNew) {
    struct Case {
        p_2d start, end;
        bool clockwise;
    };
    // The cases are a quarter turn, the same ends run clockwise, coinciding ends, and ends at
    // distances 1 and 1.1 from the centre, far more apart than the tolerance 1e-6.
    for (const Case& c : {Case{{1, 0}, {0, 1}, false}, Case{{1, 0}, {0, 1}, true}, Case{{0, 1}, {0, 1}, true},
                          Case{{1, 0}, {0, 1.1}, false}}) {
        a_2d expected{};
        a_2d arc{};
        bool expectedOk = false;
        bool ok = false;
        constr_arc_new(c.start, c.end, {0, 0}, c.clockwise, 1e-6, expected, expectedOk);
        constr_ns_arc(c.start, c.end, {0, 0}, c.clockwise, 1e-6, arc, ok);
        EXPECT_EQ(ok, expectedOk);
        // Compared exactly and without looking at ok: both arcs start zeroed, so the two functions
        // have to leave the same values on refusal as well.
        EXPECT_EQ(arc.r, expected.r);
        EXPECT_EQ(arc.sa, expected.sa);
        EXPECT_EQ(arc.sw, expected.sw);
    }
    HostTest::FailCall(HostCall::ConstrNsArc);
    a_2d arc{};
    // Set to true so that the scripted failure has to write false.
    bool ok = true;
    constr_ns_arc({1, 0}, {0, 1}, {0, 0}, false, 1e-6, arc, ok);
    EXPECT_FALSE(ok);
}

} // namespace
