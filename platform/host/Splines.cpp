// Spline records: rational Bezier pieces over equal shares of the parameter range, evaluated in
// homogeneous coordinates by de Casteljau. Also parameter points and lengths of lines and arcs.
#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/HostCurveSurfGeom.h"
#include "host/HostTestControl.h"

#include "HostState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int kMaxNewtonSteps = 50;
constexpr double kNewtonParameterTol = 1e-13; // relative to the range
// Used by proj_pt_on_ent: on a range of 0..2 it samples C' at 2e-6 to either side of the current
// parameter.
constexpr double kCurvatureStep = 1e-6;       // of the range, for the difference quotient of C'
constexpr int kQuadratureIntervals = 64;      // per piece

// x, y and z are already multiplied by w; dividing by w gives the real point.
struct Homogeneous {
    double x, y, z, w;
};

Homogeneous Lerp(const Homogeneous& a, const Homogeneous& b, double s) {
    return {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z), a.w + s * (b.w - a.w)};
}

bool IsSpline(const ent& record) {
    return record.type == S_ID || record.type == NB_ID;
}

// Must pass before Evaluate or SplineLength is called, as neither checks its input. Neighbouring
// pieces share an end point, so a degree 3 spline of 2 segments has 3 * 2 + 1 = 7 control points.
// The product is formed in long long so that a huge segment count cannot overflow.
bool WellFormed(const SplineData& s) {
    if (s.degree < 1 || s.segments < 1 || s.degree > kMaxSplineControlPoints ||
        static_cast<long long>(s.degree) * s.segments + 1 > kMaxSplineControlPoints)
        return false;
    if (!std::isfinite(s.t0) || !std::isfinite(s.t1) || !(s.t1 > s.t0))
        return false;
    // Runs after the count check, which keeps the index inside cp. Positive weights keep the
    // divisor in Evaluate above zero, since it is a blend of them.
    for (int i = 0; i <= s.degree * s.segments; ++i) {
        if (!(s.cp[i].w > 0.0) || !std::isfinite(s.cp[i].w))
            return false;
    }
    return true;
}

// Point and derivative with respect to t at parameter t (clamped to the range).
void Evaluate(const SplineData& s, double t, p_3d& point, p_3d& derivative) {
    const double range = s.t1 - s.t0;
    // The whole part of u picks the piece and the rest is the position in it: for range 0..1, 2
    // segments and t = 0.75, u is 1.5, so piece 1 at 0.5. At t1 u equals the segment count, and
    // the min below keeps the last piece, at local 1.
    const double u = std::clamp((t - s.t0) / range, 0.0, 1.0) * s.segments;
    const int piece = std::min(static_cast<int>(u), s.segments - 1);
    const double local = u - piece;
    std::array<Homogeneous, kMaxSplineControlPoints> h;
    // The step is degree, not degree + 1, because a piece begins on the last control point of the
    // one before.
    const SplineControlPoint* cp = s.cp + piece * s.degree;
    for (int i = 0; i <= s.degree; ++i)
        h[i] = {cp[i].p.x * cp[i].w, cp[i].p.y * cp[i].w, cp[i].p.z * cp[i].w, cp[i].w};
    // Stops at two points instead of one: their difference times the degree gives the derivative,
    // and one last Lerp gives the point. For degree 1 the loop does not run.
    for (int level = s.degree; level > 1; --level) {
        for (int i = 0; i < level; ++i)
            h[i] = Lerp(h[i], h[i + 1], local);
    }
    const Homogeneous a = Lerp(h[0], h[1], local);
    const double scale = s.degree * s.segments / range; // d(local)/dt times the degree
    const Homogeneous da = {(h[1].x - h[0].x) * scale, (h[1].y - h[0].y) * scale, (h[1].z - h[0].z) * scale,
                            (h[1].w - h[0].w) * scale};
    point = {a.x / a.w, a.y / a.w, a.z / a.w};
    // Quotient rule: with C = A / w, the derivative is (A' - w' * C) / w, so the point computed
    // above is reused.
    derivative = {(da.x - da.w * point.x) / a.w, (da.y - da.w * point.y) / a.w,
                  (da.z - da.w * point.z) / a.w};
}

double Norm(const p_3d& v) {
    return std::hypot(v.x, v.y, v.z);
}

double Dot(const p_3d& a, const p_3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Integrates the speed |C'| over the range. Interval borders coincide with piece borders, so a
// kink between two pieces never falls inside an interval. Two segments give 128 intervals and 640
// evaluations.
double SplineLength(const SplineData& s) {
    // Five-point Gauss-Legendre on equal intervals of every piece.
    static const double kNodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                     0.9061798459386640};
    static const double kWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                       0.2369268850561891, 0.2369268850561891};
    const int intervals = s.segments * kQuadratureIntervals;
    const double h = (s.t1 - s.t0) / intervals;
    double length = 0.0;
    for (int i = 0; i < intervals; ++i) {
        const double mid = s.t0 + (i + 0.5) * h;
        for (int k = 0; k < 5; ++k) {
            p_3d point{};
            p_3d derivative{};
            Evaluate(s, mid + kNodes[k] * h / 2, point, derivative);
            // The nodes and weights are for an interval from -1 to 1, hence the factor h / 2 here
            // and in the parameter above.
            length += kWeights[k] * Norm(derivative) * h / 2;
        }
    }
    return length;
}

// The angle is in radians and the result in the arc's view coordinates, not in world coordinates.
p_3d ArcPoint(const ArcData& arc, double angle) {
    return {arc.c.x + arc.r * std::cos(angle), arc.c.y + arc.r * std::sin(angle), arc.c.z};
}

} // namespace

bool host::detail::SplinePoint(const ent& record, double t, p_3d& point) {
    if (!IsSpline(record) || !WellFormed(record.u.sp))
        return false;
    p_3d derivative{};
    Evaluate(record.u.sp, t, point, derivative);
    return true;
}

bool pt_on_ent_from_t(p_3d& point, double t, const ent& record) {
    if (host::detail::ShouldFail(HostTest::HostCall::PtOnEntFromT))
        return false;
    switch (record.type) {
    case L_ID: {
        const LineData& line = record.u.li;
        point = {line.e1.x + t * (line.e2.x - line.e1.x), line.e1.y + t * (line.e2.y - line.e1.y),
                 line.e1.z + t * (line.e2.z - line.e1.z)};
        return true;
    }
    case A_ID: {
        const ArcData& arc = record.u.ar;
        // With sa = 0, sw = pi and t = 0.5 the angle is pi / 2. The local variable keeps point
        // unchanged if the view conversion fails.
        p_3d inView = ArcPoint(arc, arc.sa + t * arc.sw);
        if (!view_to_world(inView, arc.view, inView))
            return false;
        point = inView;
        return true;
    }
    default:
        return host::detail::SplinePoint(record, t, point);
    }
}

bool length_ent(const ent& record, double& length) {
    if (host::detail::ShouldFail(HostTest::HostCall::LengthEnt))
        return false;
    switch (record.type) {
    case P_ID:
        length = 0.0;
        return true;
    case L_ID: {
        const LineData& line = record.u.li;
        length = std::hypot(line.e2.x - line.e1.x, line.e2.y - line.e1.y, line.e2.z - line.e1.z);
        return true;
    }
    case A_ID:
        // The sweep is signed, so fabs makes the length independent of direction: r = 2 and sw =
        // -pi / 2 give pi.
        length = std::fabs(record.u.ar.sw * record.u.ar.r);
        return true;
    default:
        if (!IsSpline(record) || !WellFormed(record.u.sp))
            return false;
        length = SplineLength(record.u.sp);
        return true;
    }
}

// Follows Newton steps from guess, so it finds a foot near the guess, which need not be the
// closest one on the curve. projected and t are written on convergence alone; running out of steps
// leaves ok false.
void proj_pt_on_ent(const ent& record, const p_3d& point, int, double guess, p_3d& projected, double& t,
                    bool& ok, bool) {
    ok = false;
    if (host::detail::ShouldFail(HostTest::HostCall::ProjPtOnEnt))
        return;
    // A NaN guess has to be refused here, because std::clamp would pass it on.
    if (!IsSpline(record) || !WellFormed(record.u.sp) || !std::isfinite(guess))
        return;
    const SplineData& s = record.u.sp;
    const double stepTol = kNewtonParameterTol * (s.t1 - s.t0);
    double current = std::clamp(guess, s.t0, s.t1);
    for (int step = 0; step < kMaxNewtonSteps; ++step) {
        p_3d at{};
        p_3d d{};
        Evaluate(s, current, at, d);
        const double tangentSq = Dot(d, d);
        // Without a tangent f is zero wherever the point lies, and the fallback slope below would
        // be zero as well.
        if (!(tangentSq > 0.0) || !std::isfinite(tangentSq))
            return;
        // Newton on f(t) = C'(t).(C(t) - point), zero at the foot; C'' by a central difference of C'.
        const p_3d offset{at.x - point.x, at.y - point.y, at.z - point.z};
        const double f = Dot(d, offset);
        const double h = kCurvatureStep * (s.t1 - s.t0);
        p_3d ignored{};
        p_3d dBefore{};
        p_3d dAfter{};
        Evaluate(s, current - h, ignored, dBefore);
        Evaluate(s, current + h, ignored, dAfter);
        const p_3d dd{(dAfter.x - dBefore.x) / (2 * h), (dAfter.y - dBefore.y) / (2 * h),
                      (dAfter.z - dBefore.z) / (2 * h)};
        // The derivative of f: C'.C' plus C''.(C(t) - point).
        double slope = tangentSq + Dot(dd, offset);
        if (!(slope > 0.0))
            slope = tangentSq; // beyond the centre of curvature: a Gauss-Newton step instead
        // When a step leads out of the range, the clamp holds the parameter at the end. The next
        // step then has no length, so the end point is returned as the result.
        const double next = std::clamp(current - f / slope, s.t0, s.t1);
        // The step is judged relative to the range: for 0..2 it must be at most 2e-13.
        if (std::fabs(next - current) <= stepTol) {
            Evaluate(s, next, projected, d);
            t = next;
            ok = true;
            return;
        }
        current = next;
    }
}

// Builds a record from a flat list of control points. Seven points of degree 3 make 2 segments,
// while six are refused because 5 is not a multiple of 3. Empty weights mean 1 for each point. The
// range and the weights' values are not checked here; a record with t1 <= t0 is turned down later
// by WellFormed.
ent HostTest::SplineRecord(std::int32_t type, int degree, const std::vector<p_3d>& controlPoints, double t0,
                           double t1, const std::vector<double>& weights) {
    const long points = static_cast<long>(controlPoints.size());
    if (degree < 1 || points < degree + 1 || (points - 1) % degree != 0 || points > kMaxSplineControlPoints ||
        (!weights.empty() && weights.size() != controlPoints.size()))
        throw std::invalid_argument("SplineRecord: control points do not fit the degree or the record");
    ent record{};
    record.type = type;
    SplineData& s = record.u.sp;
    s.t0 = t0;
    s.t1 = t1;
    s.degree = degree;
    s.segments = static_cast<std::int32_t>((points - 1) / degree);
    for (long i = 0; i < points; ++i)
        s.cp[i] = {controlPoints[i], weights.empty() ? 1.0 : weights[i]};
    return record;
}
