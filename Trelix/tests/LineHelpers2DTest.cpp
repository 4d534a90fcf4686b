/*
 * Exercises the 2D line helpers: comparing points, building, reversing and shortening lines,
 * finding the corners of a ring of four lines, and trimming or filleting two lines at their
 * corner. The helpers change lines in place, so the tests hand them copies and compare the result
 * with written coordinates. Computed results are compared within 1e-12; lines that must come back
 * untouched are compared byte for byte. In trim and fillet a flag names the end at the corner:
 * false is the end point e2, true is the start point e1.
 */
#include "LineHelpers2D.h"

#include "FreshHost.h"

#include <cstring>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// The margin of 1e-12 absorbs rounding in values such as 0.6 and 2.4, which doubles cannot hold
// exactly.
void ExpectPoint(const p_2d& actual, const p_2d& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << what;
}

void ExpectLine(const l_2d& actual, const l_2d& expected, const std::string& what) {
    ExpectPoint(actual.e1, expected.e1, what + " start");
    ExpectPoint(actual.e2, expected.e2, what + " end");
}

// Works on its own copy, so a constant line can be passed and used again for the next flag
// combination.
l_2d Reversed(l_2d line) {
    reverse_ln(line);
    return line;
}

// Every bit of the record the same.
void ExpectSame(const l_2d& actual, const l_2d& expected, const std::string& what) {
    // Unlike EXPECT_NEAR, memcmp also tells 0.0 from -0.0, so even a rewrite with a nearly equal
    // value fails.
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0) << what;
}

using LineHelpers2DTest = FreshHost;

TEST_F(LineHelpers2DTest, PointsExactlyTheToleranceApartDiffer) {
    struct Case {
        p_2d a;
        p_2d b;
        double tolerance;
        bool equal;
    };
    // Points are equal when their distance is strictly below the tolerance. (0, 0) and (3, 4) are
    // exactly 5 apart, so 5 fails and 5.000001 passes; a point even differs from itself at
    // tolerance 0, as 0 < 0 is false. The tolerance 1e-300 would underflow to 0 if it were
    // squared, and identical points would then differ.
    for (const Case c : {Case{{0, 0}, {3, 4}, 5, false}, Case{{0, 0}, {3, 4}, 5.000001, true},
                         Case{{1, 1}, {-2, -3}, 5, false}, Case{{1, 1}, {1, 1}, 0, false},
                         Case{{1, 1}, {1, 1}, 1e-300, true}, Case{{0, 0}, {0, 4.999999}, 5, true}}) {
        EXPECT_EQ(test_p2d(c.a, c.b, c.tolerance), c.equal)
            << c.b.x << ", " << c.b.y << " within " << c.tolerance;
        // Swapping the points must not change the answer.
        EXPECT_EQ(test_p2d(c.b, c.a, c.tolerance), c.equal);
    }
}

TEST_F(LineHelpers2DTest, LinesAreBuiltAndReversed) {
    l_2d first;
    line_2d({1, 2}, {3, 4}, first);
    ExpectLine(first, {{1, 2}, {3, 4}}, "built");
    l_2d second = {{5, 6}, {7, 8}};
    // The four flag combinations show that a flag reverses its own line and leaves the other
    // alone.
    for (const bool reverseFirst : {false, true}) {
        for (const bool reverseSecond : {false, true}) {
            l_2d a = first;
            l_2d b = second;
            reverse_lines(a, b, reverseFirst, reverseSecond);
            ExpectSame(a, reverseFirst ? Reversed(first) : first, "first");
            ExpectSame(b, reverseSecond ? Reversed(second) : second, "second");
        }
    }
    // Reversed supplied the expected values above, so reverse_ln itself is tied to written
    // coordinates here.
    ExpectLine(Reversed(first), {{3, 4}, {1, 2}}, "reversed");
}

TEST_F(LineHelpers2DTest, TruncationMovesBothEndsInward) {
    struct Case {
        std::string name;
        l_2d line;
        double amount;
        l_2d expected;
    };
    // Both ends move by the amount along the line's direction, towards each other when it is
    // positive. The slanted line has length 5 and direction (0.6, 0.8), so its end goes from (3,
    // 4) to (2.4, 3.2). With 7 on a length of 10 the ends pass each other and the line points the
    // other way. A line shorter than 1e-5 has no dependable direction and stays as it is.
    const Case cases[] = {
        {"half collapses to the midpoint", {{0, 0}, {10, 0}}, 5, {{5, 0}, {5, 0}}},
        {"more than half passes", {{0, 0}, {10, 0}}, 7, {{7, 0}, {3, 0}}},
        {"negative lengthens", {{0, 0}, {10, 0}}, -1, {{-1, 0}, {11, 0}}},
        {"slanted", {{0, 0}, {3, 4}}, 1, {{0.6, 0.8}, {2.4, 3.2}}},
        {"zero length unchanged", {{2, 3}, {2, 3}}, 1, {{2, 3}, {2, 3}}},
        {"shorter than 1e-5 unchanged", {{2, 3}, {2, 3 + 0.9e-5}}, 1, {{2, 3}, {2, 3 + 0.9e-5}}},
    };
    for (const Case& c : cases) {
        l_2d line = c.line;
        trunc_line(c.amount, line);
        ExpectLine(line, c.expected, c.name);
    }
}

TEST_F(LineHelpers2DTest, CornerPointsOfTheConnectingRing) {
    const l_2d l1{{0, 2}, {10, 1}};
    const l_2d l2{{10, 0}, {9, 10}};
    const l_2d l3{{10, 9}, {0, 8}};
    const l_2d l4{{1, 10}, {0, 0}};
    // No corner of the ring lies at (-7, -7), so an output that was not written can be recognised.
    const p_2d asPassed{-7, -7};
    p_2d c[4] = {asPassed, asPassed, asPassed, asPassed};
    // The corners are crossings of the lines that join the ends of the neighbours. l4's end to
    // l2's start is y = 0, l1's end to l3's start is x = 10, l2's end to l4's start is y = 10, and
    // l3's end to l1's start is x = 0. They cross at the four corners of the square, although no
    // input line runs along its sides.
    calc_fil_cpts(l1, l2, l3, l4, c[0], c[1], c[2], c[3]);
    ExpectPoint(c[0], {0, 0}, "c1");
    ExpectPoint(c[1], {10, 0}, "c2");
    ExpectPoint(c[2], {10, 10}, "c3");
    ExpectPoint(c[3], {0, 10}, "c4");

    // K from l3's end to l1's start now runs parallel to A and D: c1 and c4 stay as passed.
    const l_2d l1Low{{5, -1}, {10, 1}};
    const l_2d l3Low{{10, 9}, {0, -1}};
    // Without this reset c1 and c4 would still hold the first call's results, and leaving them
    // unwritten would go unnoticed.
    c[0] = c[1] = c[2] = c[3] = asPassed;
    calc_fil_cpts(l1Low, l2, l3Low, l4, c[0], c[1], c[2], c[3]);
    ExpectPoint(c[0], asPassed, "c1");
    ExpectPoint(c[1], {10, 0}, "c2");
    ExpectPoint(c[2], {10, 10}, "c3");
    ExpectPoint(c[3], asPassed, "c4");
}

TEST_F(LineHelpers2DTest, TrimMovesTheCornerEndsToTheIntersection) {
    struct Case {
        std::string name;
        l_2d first;
        l_2d second;
        bool reverseFirst;
        bool reverseSecond;
        l_2d firstAfter;
        l_2d secondAfter;
    };
    // In these cases the lines cross at (10, 0). The end named by the flag goes there, whether
    // that lengthens the line or cuts it, and the other end stays: in the first case the first
    // line grows from 5 to 10 while the second shrinks from 10 to 5.
    const Case cases[] = {
        {"second's start at the corner",
         {{0, 0}, {5, 0}},
         {{10, -5}, {10, 5}},
         false,
         true,
         {{0, 0}, {10, 0}},
         {{10, 0}, {10, 5}}},
        {"both ends at the corner",
         {{0, 0}, {5, 0}},
         {{10, 5}, {10, -5}},
         false,
         false,
         {{0, 0}, {10, 0}},
         {{10, 5}, {10, 0}}},
        {"first's start at the corner",
         {{5, 0}, {12, 0}},
         {{10, 5}, {10, 3}},
         true,
         false,
         {{10, 0}, {12, 0}},
         {{10, 5}, {10, 0}}},
    };
    for (const Case& c : cases) {
        l_2d first = c.first;
        l_2d second = c.second;
        // Starts as the opposite of the expected result, so the call has to write it.
        bool ok = false;
        trim_ln_2d(first, second, c.reverseFirst, c.reverseSecond, ok);
        EXPECT_TRUE(ok) << c.name;
        ExpectLine(first, c.firstAfter, c.name + ", first");
        ExpectLine(second, c.secondAfter, c.name + ", second");
    }
}

TEST_F(LineHelpers2DTest, TrimOfLinesThatDoNotMeetChangesNothing) {
    const l_2d first{{0, 0}, {5, 0}};
    // Parallel to the first line at a distance of 1, so there is no intersection to move to.
    const l_2d second{{0, 1}, {5, 1}};
    l_2d a = first;
    l_2d b = second;
    bool ok = true;
    trim_ln_2d(a, b, true, false, ok);
    EXPECT_FALSE(ok);
    ExpectSame(a, first, "first");
    ExpectSame(b, second, "second");
}

// The corner of the line from (0, 0) to (10, 0) and the line from (10, 0) to (10, 10), each line given in
// either direction with its flag set to match.
TEST_F(LineHelpers2DTest, FilletTrimsToTheTangentPointsInEitherDirection) {
    const l_2d first{{0, 0}, {10, 0}};
    const l_2d second{{10, 10}, {10, 0}}; // end at the corner
    // At a right angle the tangent points lie one radius from the corner: with radius 2 and the
    // corner (10, 0) they are (8, 0) and (10, 2).
    const l_2d firstAfter{{0, 0}, {8, 0}};
    const l_2d secondAfter{{10, 10}, {10, 2}};
    for (const bool reverseFirst : {false, true}) {
        for (const bool reverseSecond : {false, true}) {
            const std::string name =
                std::string("flags ") + (reverseFirst ? "1" : "0") + (reverseSecond ? "1" : "0");
            // Reversing the line together with its flag keeps the corner at (10, 0). The trimmed
            // line must come back in the direction in which it was given.
            l_2d a = reverseFirst ? Reversed(first) : first;
            l_2d b = reverseSecond ? Reversed(second) : second;
            a_2d arc{};
            bool ok = false;
            fillet_ln_2d(a, b, arc, 2, reverseFirst, reverseSecond, ok);
            ASSERT_TRUE(ok) << name;
            ExpectLine(a, reverseFirst ? Reversed(firstAfter) : firstAfter, name + ", first");
            ExpectLine(b, reverseSecond ? Reversed(secondAfter) : secondAfter, name + ", second");
            ExpectPoint(arc.c, {8, 2}, name + ", centre");
            EXPECT_NEAR(arc.r, 2, 1e-12) << name;
            // Seen from the centre (8, 2), the tangent point (8, 0) lies at 270 degrees and (10,
            // 2) at 360, so the arc starts at 1.5 pi and sweeps a quarter turn, whatever the
            // flags.
            EXPECT_NEAR(arc.sa, 1.5 * kPi, 1e-12) << name;
            EXPECT_NEAR(arc.sw, 0.5 * kPi, 1e-12) << name;
        }
    }
}

TEST_F(LineHelpers2DTest, FilletArcRunsCounterClockwiseFromWhicheverTangentPointThatNeeds) {
    l_2d first{{0, 0}, {10, 0}};
    // The second line now goes down from the corner. From the centre (8, -2) the first tangent
    // point (8, 0) lies at 90 degrees and the second, (10, -2), at 0. Going from first to second
    // would be clockwise, so the arc starts at the second point and keeps a positive sweep.
    l_2d second{{10, 0}, {10, -10}};
    a_2d arc{};
    bool ok = false;
    fillet_ln_2d(first, second, arc, 2, false, true, ok);
    ASSERT_TRUE(ok);
    ExpectLine(first, {{0, 0}, {8, 0}}, "first");
    ExpectLine(second, {{10, -2}, {10, -10}}, "second");
    ExpectPoint(arc.c, {8, -2}, "centre");
    EXPECT_NEAR(arc.sa, 0, 1e-12);
    EXPECT_NEAR(arc.sw, 0.5 * kPi, 1e-12);
}

TEST_F(LineHelpers2DTest, FailedFilletLeavesLinesAndArcUntouched) {
    struct Case {
        std::string name;
        l_2d first;
        l_2d second;
        double radius;
        double tolerance;
    };
    // With radius 2 the tangent points would be (8, 0) and (10, 2). The third case's first line
    // starts at x = 9 and the fourth case's second line stops at y = 1, so those points fall
    // outside the lines. The last case shows that a radius equal to the tolerance is refused too.
    const Case cases[] = {
        {"radius below tol", {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, 0.00004, 0.00005},
        {"parallel lines", {{0, 0}, {10, 0}}, {{10, 1}, {0, 1}}, 2, 0.00005},
        {"first tangent point before its start", {{9, 0}, {10, 0}}, {{10, 0}, {10, 10}}, 2, 0.00005},
        {"second tangent point before its start", {{0, 0}, {10, 0}}, {{10, 0}, {10, 1}}, 2, 0.00005},
        {"arc of radius tol", {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        HostTest::SetTolerances(c.tolerance, 0.0001, 0.001);
        l_2d first = c.first;
        l_2d second = c.second;
        // Five different values, none of them zero, so that clearing or overwriting a field shows
        // in the byte comparison.
        const a_2d untouched{{-1, -2}, -3, -4, -5};
        a_2d arc = untouched;
        bool ok = true;
        fillet_ln_2d(first, second, arc, c.radius, false, true, ok);
        EXPECT_FALSE(ok) << c.name;
        ExpectSame(first, c.first, c.name + ", first");
        ExpectSame(second, c.second, c.name + ", second");
        EXPECT_EQ(std::memcmp(&arc, &untouched, sizeof arc), 0) << c.name;
    }
}

} // namespace
