/*
 * Tests calc_ellipse by walking along the record it builds rather than by inspecting control
 * points. Sampled points are turned back into the ellipse's own frame, where they must satisfy the
 * ellipse equation and move forward in polar angle until the expected sweep is covered. Further
 * tests measure a full circle and check that refused calls leave the caller's record alone.
 */
#include "HostFixture.h"

#include "host/HostCurveSurfGeom.h"

#include <cmath>

namespace {

using EllipseTest = HostFixture;

constexpr double kPi = 3.141592653589793;

struct Ellipse {
    double a, b, angle;
    p_3d centre;
};

// The point in the ellipse's own frame.
p_2d Own(const Ellipse& e, const p_3d& p) {
    const double dx = p.x - e.centre.x;
    const double dy = p.y - e.centre.y;
    return {std::cos(e.angle) * dx + std::sin(e.angle) * dy,
            -std::sin(e.angle) * dx + std::cos(e.angle) * dy};
}

double OwnPolar(const Ellipse& e, const p_3d& p) {
    const p_2d own = Own(e, p);
    double angle = std::atan2(own.y, own.x);
    // atan2 gives -pi to pi, so negative angles move up by a full turn: -0.5 becomes about 5.78.
    return angle < 0 ? angle + 2 * kPi : angle;
}

TEST_F(EllipseTest, RecordTracesTheArcCounterClockwiseBetweenThePolarAngles) {
    struct Case {
        Ellipse e;
        // The angles are polar angles about the centre in the own frame, so 5.0 to 1.0 crosses
        // zero and sweeps 2 * pi - 4, about 2.28. Equal angles mean a full turn.
        double start, end, polarSweep;
    };
    const Ellipse tilted{3.0, 1.0, 0.5, {1, -2, 4}};
    for (const Case& c :
         {Case{tilted, 0.3, 1.2, 0.9}, Case{tilted, 5.0, 1.0, 2 * kPi - 4.0},
          Case{{2.0, 5.0, 0.0, {0, 0, 0}}, 0.0, kPi / 2, kPi / 2}, Case{tilted, 1.0, 1.0, 2 * kPi}}) {
        ent record{};
        ASSERT_TRUE(calc_ellipse(c.e.a, c.e.b, c.start, c.end, c.e.angle, c.e.centre, record));
        EXPECT_EQ(record.type, NB_ID);
        EXPECT_EQ(record.id, 0);
        double travelled = 0.0;
        double previous = c.start;
        for (int i = 0; i <= 400; ++i) {
            p_3d p{};
            ASSERT_TRUE(pt_on_ent_from_t(p, i / 400.0, record));
            const p_2d own = Own(c.e, p);
            EXPECT_NEAR(own.x * own.x / (c.e.a * c.e.a) + own.y * own.y / (c.e.b * c.e.b), 1.0, 1e-12);
            EXPECT_NEAR(p.z, c.e.centre.z, 1e-15);
            double step = OwnPolar(c.e, p) - std::fmod(previous, 2 * kPi);
            // Wraps the difference to the nearest turn. Going from 6.28 to 0.01 gives -6.27 at
            // first and about +0.013 here, so crossing zero still counts as forward.
            step = std::remainder(step, 2 * kPi);
            if (i > 0) {
                EXPECT_GT(step, 0.0) << i;
            } else {
                EXPECT_NEAR(step, 0.0, 1e-12);
            }
            travelled += step;
            previous = OwnPolar(c.e, p);
        }
        EXPECT_NEAR(travelled, c.polarSweep, 1e-9);
    }
}

TEST_F(EllipseTest, AFullCircleHasTheCircumference) {
    ent record{};
    ASSERT_TRUE(calc_ellipse(2.0, 2.0, 0.7, 0.7, 0.0, {0, 0, 0}, record));
    double length = 0.0;
    ASSERT_TRUE(length_ent(record, length));
    EXPECT_NEAR(length, 4 * kPi, 1e-10);
}

TEST_F(EllipseTest, BadRadiiAndScriptedFailureLeaveTheRecord) {
    ent record{};
    // A type that calc_ellipse would not write, so the last check shows that the refused calls
    // stored nothing.
    record.type = L_ID;
    EXPECT_FALSE(calc_ellipse(0.0, 1.0, 0, 1, 0, {0, 0, 0}, record));
    EXPECT_FALSE(calc_ellipse(1.0, -1.0, 0, 1, 0, {0, 0, 0}, record));
    EXPECT_FALSE(calc_ellipse(1.0, 1.0, NAN, 1, 0, {0, 0, 0}, record));
    HostTest::FailCall(HostTest::HostCall::CalcEllipse);
    EXPECT_FALSE(calc_ellipse(1.0, 1.0, 0, 1, 0, {0, 0, 0}, record));
    EXPECT_EQ(record.type, L_ID);
}

} // namespace
