// Lines are infinite here: a parameter of 0 is the line's start, 1 its end.
#include "host/HostCore.h"
#include "host/HostCoreBase.h"

#include <cmath>

namespace {

// Twice the signed area of the triangle a and b span; positive when b lies counter-clockwise of a.
double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

double Length(const l_2d& line) {
    return std::hypot(line.e2.x - line.e1.x, line.e2.y - line.e1.y);
}

} // namespace

void l_ints(const l_2d& first, const l_2d& second, p_2d& point, double& firstT, double& secondT, bool& ok) {
    ok = false;
    const double firstLength = Length(first);
    const double secondLength = Length(second);
    // Written as a negated >= so that a NaN length is rejected too; the outputs other than ok keep
    // their old values.
    if (!(firstLength >= tol) || !(secondLength >= tol))
        return;
    const double dx1 = first.e2.x - first.e1.x;
    const double dy1 = first.e2.y - first.e1.y;
    const double dx2 = second.e2.x - second.e1.x;
    const double dy2 = second.e2.y - second.e1.y;
    const double denominator = Cross(dx1, dy1, dx2, dy2);
    // The cross product equals both lengths times the sine of the angle between the lines, so
    // scaling by the lengths makes this a test of the angle alone.
    if (!(std::fabs(denominator) > kParallelSine * firstLength * secondLength))
        return;
    const double wx = second.e1.x - first.e1.x;
    const double wy = second.e1.y - first.e1.y;
    // Crossing the equation of both lines with one direction removes that line's parameter. For
    // (0,0)-(4,0) and (1,-1)-(1,1) the denominator is 8, firstT is 2/8 = 0.25, secondT is 4/8 =
    // 0.5 and the point is (1,0).
    firstT = Cross(wx, wy, dx2, dy2) / denominator;
    secondT = Cross(wx, wy, dx1, dy1) / denominator;
    point = {first.e1.x + firstT * dx1, first.e1.y + firstT * dy1};
    ok = true;
}

void l_offset(const l_2d& line, double distance, const p_2d& side, l_2d& out, bool& ok) {
    ok = false;
    const double length = Length(line);
    if (!(length >= tol))
        return;
    const double dx = (line.e2.x - line.e1.x) / length;
    const double dy = (line.e2.y - line.e1.y) / length;
    // Signed distance of the side point, positive to the left of the line.
    const double sideDistance = Cross(dx, dy, side.x - line.e1.x, side.y - line.e1.y);
    // A side point within tol of the line picks no side, so the call fails.
    if (!(std::fabs(sideDistance) > tol))
        return;
    const double shift = sideDistance > 0.0 ? distance : -distance;
    // (-dy, dx) is the unit normal to the left, so a positive distance moves the line towards the
    // side point and a negative one away from it.
    const double nx = -dy * shift;
    const double ny = dx * shift;
    out = {{line.e1.x + nx, line.e1.y + ny}, {line.e2.x + nx, line.e2.y + ny}};
    ok = true;
}
