/*
 * Builds the plane-line operations on the host's intersection, projection, offset and arc
 * routines, turning their ok flags into early exits. The two corner operations share one scheme:
 * reverse_lines brings the corner to e2 of both lines, the work is done in that single layout, and
 * a second call with the same flags restores the caller's directions. The fillet works on copies
 * and hands its results over only when every step has succeeded.
 */
#include "LineHelpers2D.h"

#include "host/HostCore.h"
#include "host/HostCoreBase.h"
#include "host/SysTypes.h"

#include <cmath>
#include <utility>

namespace {

// Lines shorter than this count as zero length.
constexpr double kMinLineLength = 1e-5;

bool Intersect(const l_2d& first, const l_2d& second, p_2d& point) {
    double firstT = 0.0;
    double secondT = 0.0;
    bool ok = false;
    l_ints(first, second, point, firstT, secondT, ok);
    return ok;
}

// The foot of the perpendicular from the point, when it lies on the line's side of its start.
bool TangentPoint(const p_2d& point, const l_2d& line, p_2d& foot) {
    double t = 0.0;
    bool ok = false;
    proj_pt_ln(point, line, foot, t, ok);
    // Only the start bounds the foot, so a line that stops short of its tangent point is
    // lengthened to it.
    return ok && t >= 0.0;
}

// The fillet on lines whose ends lie at the corner; fills the trimmed lines and the arc on success.
bool Fillet(const l_2d& first, const l_2d& second, double radius, l_2d& firstOut, l_2d& secondOut,
            a_2d& arc) {
    l_2d firstOffset;
    l_2d secondOffset;
    p_2d centre;
    bool ok = false;
    // Each line is offset towards the other's far end, which puts the centre inside the corner.
    // Lines from (10,0) and (0,10) to (0,0) with radius 2 give y = 2 and x = 2, so the centre is
    // (2,2).
    l_offset(first, radius, second.e1, firstOffset, ok);
    if (!ok)
        return false;
    l_offset(second, radius, first.e1, secondOffset, ok);
    if (!ok || !Intersect(firstOffset, secondOffset, centre))
        return false;
    p_2d firstTangent;
    p_2d secondTangent;
    if (!TangentPoint(centre, first, firstTangent) || !TangentPoint(centre, second, secondTangent))
        return false;
    // The sign of this cross product tells which tangent point starts the counter-clockwise short
    // arc. With centre (2,2) and tangents (2,0) and (0,2) it is -4, so the arc starts at the
    // second.
    const double turn = (firstTangent.x - centre.x) * (secondTangent.y - centre.y) -
                        (firstTangent.y - centre.y) * (secondTangent.x - centre.x);
    const bool firstIsStart = turn > 0.0;
    constr_arc_new(firstIsStart ? firstTangent : secondTangent, firstIsStart ? secondTangent : firstTangent,
                   centre, false, tol, arc, ok);
    if (!ok)
        return false;
    firstOut = {first.e1, firstTangent};
    secondOut = {second.e1, secondTangent};
    return true;
}

} // namespace

bool test_p2d(const p_2d& a, const p_2d& b, double tolerance) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return tolerance > std::sqrt(dx * dx + dy * dy);
}

void line_2d(const p_2d& start, const p_2d& end, l_2d& out) {
    out.e1 = start;
    out.e2 = end;
}

void trunc_line(double amount, l_2d& line) {
    const double dx = line.e2.x - line.e1.x;
    const double dy = line.e2.y - line.e1.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // The negated comparison also turns away a NaN length.
    if (!(length >= kMinLineLength))
        return;
    // A fraction of the length: amount 2 on a line from (0,0) to (10,0) gives 0.2 and the ends
    // (2,0) and (8,0). An amount above half the length makes the ends cross.
    const double t = amount / length;
    const p_2d start = line.e1;
    line.e1 = {start.x + t * dx, start.y + t * dy};
    line.e2 = {start.x + (1.0 - t) * dx, start.y + (1.0 - t) * dy};
}

void reverse_ln(l_2d& line) {
    std::swap(line.e1, line.e2);
}

void reverse_lines(l_2d& first, l_2d& second, bool reverseFirst, bool reverseSecond) {
    if (reverseFirst)
        reverse_ln(first);
    if (reverseSecond)
        reverse_ln(second);
}

void calc_fil_cpts(const l_2d& l1, const l_2d& l2, const l_2d& l3, const l_2d& l4, p_2d& c1, p_2d& c2,
                   p_2d& c3, p_2d& c4) {
    const l_2d a{l4.e2, l2.e1};
    const l_2d b{l1.e2, l3.e1};
    const l_2d k{l3.e2, l1.e1};
    const l_2d d{l2.e2, l4.e1};
    Intersect(k, a, c1);
    Intersect(a, b, c2);
    Intersect(b, d, c3);
    Intersect(d, k, c4);
}

void trim_ln_2d(l_2d& first, l_2d& second, bool reverseFirst, bool reverseSecond, bool& ok) {
    reverse_lines(first, second, reverseFirst, reverseSecond);
    p_2d corner;
    ok = Intersect(first, second, corner);
    if (ok) {
        first.e2 = corner;
        second.e2 = corner;
    }
    // Runs after a failed intersection too, otherwise the caller would get its lines back
    // reversed.
    reverse_lines(first, second, reverseFirst, reverseSecond);
}

void fillet_ln_2d(l_2d& first, l_2d& second, a_2d& arc, double radius, bool reverseFirst, bool reverseSecond,
                  bool& ok) {
    ok = false;
    p_2d corner;
    // The intersection serves only to refuse lines that do not meet; the corner itself is not used
    // further.
    if (tol > radius || !Intersect(first, second, corner))
        return;
    l_2d firstAtCorner = first;
    l_2d secondAtCorner = second;
    reverse_lines(firstAtCorner, secondAtCorner, reverseFirst, reverseSecond);
    l_2d firstTrimmed;
    l_2d secondTrimmed;
    a_2d fillet;
    if (!Fillet(firstAtCorner, secondAtCorner, radius, firstTrimmed, secondTrimmed, fillet))
        return;
    reverse_lines(firstTrimmed, secondTrimmed, reverseFirst, reverseSecond);
    first = firstTrimmed;
    second = secondTrimmed;
    arc = fillet;
    ok = true;
}
