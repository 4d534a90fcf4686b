// Angles in radians; the start angle lies in [0, 2pi), the sweep is signed, positive counter-clockwise.
#include "host/HostCore.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kFullTurn = 2.0 * std::numbers::pi;

// The angle brought into [0, 2pi).
double Wrapped(double angle) {
    // fmod keeps the sign of its argument, so -pi/2 stays negative and needs a full turn added to
    // become 3pi/2.
    const double wrapped = std::fmod(angle, kFullTurn);
    return wrapped < 0.0 ? wrapped + kFullTurn : wrapped;
}

} // namespace

void constr_arc_new(const p_2d& start, const p_2d& end, const p_2d& centre, bool clockwise, double tolerance,
                    a_2d& arc, bool& ok) {
    ok = false;
    const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
    const double endRadius = std::hypot(end.x - centre.x, end.y - centre.y);
    // Written as negated comparisons so that NaN coordinates are rejected too; arc is then left
    // unchanged.
    if (!(radius > tolerance) || !(std::fabs(endRadius - radius) <= tolerance))
        return;
    const double startAngle = Wrapped(std::atan2(start.y - centre.y, start.x - centre.x));
    // Start and end within tolerance of each other mean a whole circle, not an empty arc.
    double sweep = kFullTurn;
    if (std::hypot(end.x - start.x, end.y - start.y) > tolerance) {
        const double endAngle = std::atan2(end.y - centre.y, end.x - centre.x);
        // From 0 to pi/2 the sweep is pi/2 counter-clockwise and 3pi/2 clockwise, stored as
        // -3pi/2.
        sweep = Wrapped(clockwise ? startAngle - endAngle : endAngle - startAngle);
    }
    arc = {centre, radius, startAngle, clockwise ? -sweep : sweep};
    ok = true;
}
