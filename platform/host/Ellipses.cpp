// Elliptical arcs as spline records. A polar angle theta of the ellipse's own frame meets the ellipse at
// the eccentric angle phi = atan2(a sin theta, b cos theta); the arc is the image of a unit-circle arc in
// phi, whose pieces of at most a quarter turn are exact rational quadratics (middle weight cos of half the
// piece's angle).
#include "host/HostCurveSurfGeom.h"

#include "HostState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kQuarterTurn = 1.5707963267948966;
// Polar sweeps below this (after wrapping into one turn) are a whole turn: the caller's end angle is its
// start angle plus a full turn, rounded.
constexpr double kFullTurnSnap = 1e-9;

double WrapIntoTurn(double angle) {
    double wrapped = std::fmod(angle, kTwoPi);
    if (wrapped < 0.0)
        wrapped += kTwoPi;
    return wrapped;
}

} // namespace

bool calc_ellipse(double majorRadius, double minorRadius, double start, double end, double angle,
                  const p_3d& centre, ent& record) {
    if (host::detail::ShouldFail(HostTest::HostCall::CalcEllipse))
        return false;
    const double a = majorRadius;
    const double b = minorRadius;
    if (!(a > 0.0) || !(b > 0.0) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(start) ||
        !std::isfinite(end) || !std::isfinite(angle) || !std::isfinite(centre.x) ||
        !std::isfinite(centre.y) || !std::isfinite(centre.z))
        return false;

    const double polarSweep = WrapIntoTurn(end - start);
    const bool fullTurn = polarSweep < kFullTurnSnap || kTwoPi - polarSweep < kFullTurnSnap;
    const auto eccentric = [&](double polar) { return std::atan2(a * std::sin(polar), b * std::cos(polar)); };
    const double phiStart = eccentric(start);
    double phiSweep = fullTurn ? kTwoPi : WrapIntoTurn(eccentric(start + polarSweep) - phiStart);
    if (!fullTurn && phiSweep == 0.0)
        phiSweep = kTwoPi; // the polar sweep was just short of a turn
    const int pieces = std::clamp(static_cast<int>(std::ceil(phiSweep / kQuarterTurn)), 1, 4);
    const double half = phiSweep / (2 * pieces);

    std::memset(&record, 0, sizeof record);
    record.type = NB_ID;
    SplineData& s = record.u.sp;
    s.t0 = 0.0;
    s.t1 = 1.0;
    s.degree = 2;
    s.segments = pieces;
    const double ca = std::cos(angle);
    const double sa = std::sin(angle);
    const auto place = [&](double u, double v, double w) {
        return SplineControlPoint{
            {centre.x + ca * a * u - sa * b * v, centre.y + sa * a * u + ca * b * v, centre.z}, w};
    };
    for (int k = 0; k <= 2 * pieces; ++k) {
        const double phi = phiStart + k * half;
        if (k % 2 == 0)
            s.cp[k] = place(std::cos(phi), std::sin(phi), 1.0);
        else
            s.cp[k] = place(std::cos(phi) / std::cos(half), std::sin(phi) / std::cos(half), std::cos(half));
    }
    return true;
}
