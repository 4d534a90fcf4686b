/*
 * Describes a circular arc by centre, radius, start angle and signed sweep in radians, a negative
 * sweep running clockwise. StartPt and EndPt work out the end points on demand and cache them
 * under validity flags, so code that changes the geometry must carry valid caches along or clear
 * them. SetFromPoints derives an arc from two points and a centre, and the setters for the ends
 * and Split go through it. CalcPoint and CalcParameter translate between positions and a parameter
 * that is 0 at the start and 1 at the end; the closest-point and extreme-point searches build on
 * them.
 */
#include "profile/ArcEnt.h"

#include "profile/FormatFixed.h"
#include "profile/LineEnt.h"
#include "profile/NormalizeAngle.h"
#include "profile/detail/EndPointCache.h"
#include "profile/detail/ExtremeCoordinate.h"
#include "profile/detail/FacetWalk.h"
#include "profile/detail/GeomTolerance.h"
#include "profile/detail/LevelAndColour.h"
#include "profile/detail/NearerEndPoint.h"
#include "profile/detail/SplitByParameter.h"

#include <cmath>

namespace {

// Polar angles of the points where an arc can reach its extreme x or y.
constexpr double kQuarterTurnAngles[] = {0.0, kHalfPi, kPi, kThreeHalfPi};

double Normalized(double angle) {
    return NormalizeAngle(angle, false, false);
}

} // namespace

// A null source is allowed and gives a default arc with colour 1; the conditional keeps it from
// being dereferenced.
ArcEnt::ArcEnt(const ArcEnt* source) : ArcEnt(source != nullptr ? *source : ArcEnt()) {
    if (source == nullptr) {
        m_color = 1;
    }
}

ArcEnt::~ArcEnt() = default;

VectorEnt ArcEnt::PolarPoint(double angle) const {
    // Starting from a copy of the centre gives the point the arc's z, since the polar calculation
    // fills in just x and y.
    VectorEnt point = m_center;
    m_center.CalcPolarXY(m_radius, angle, point.x, point.y);
    return point;
}

int ArcEnt::EntType() const {
    return kArcEntType;
}

void ArcEnt::Scale(double factor) {
    const double radius = factor * m_radius;
    // A zero or negative factor, or one that shrinks the radius to kZeroLength or less, leaves the
    // arc as it was. The centre does not move in any case.
    if (radius > kZeroLength) {
        m_radius = radius;
        ClearEndPoints(*this);
    }
}

void ArcEnt::Translate(const VectorEnt& offset) {
    m_center += offset;
    ChangeValidEndPoints(*this, [&](VectorEnt& p) { p += offset; });
}

void ArcEnt::Rotate(double angle, const VectorEnt& centre) {
    m_center.Rotate(angle, centre);
    m_startAngle = Normalized(m_startAngle + angle);
    ChangeValidEndPoints(*this, [&](VectorEnt& p) { p.Rotate(angle, centre); });
}

void ArcEnt::Round(int decimals) {
    m_center.Round(decimals);
    // Rounding moves the centre alone, by an amount the cached ends did not follow, so they have
    // to be computed again.
    ClearEndPoints(*this);
}

bool ArcEnt::operator==(const ProfileEnt& other) const {
    if (other.EntType() != kArcEntType) {
        return false;
    }
    const auto* arc = dynamic_cast<const ArcEnt*>(&other);
    // Level and colour play no part. The sign of the sweep does, so the same curve run in the
    // opposite sense compares as different.
    return arc != nullptr && std::fabs(m_radius - arc->m_radius) < kScalarTol &&
           std::fabs(m_startAngle - arc->m_startAngle) < kScalarTol &&
           std::fabs(m_sweepAngle - arc->m_sweepAngle) < kScalarTol &&
           PointsCoincide(m_center, arc->m_center);
}

std::shared_ptr<ProfileEnt> ArcEnt::Clone() const {
    auto clone = std::make_shared<ArcEnt>();
    TakeSetLevelAndColour(*clone, *this);
    clone->m_center = m_center;
    if (m_radius > kZeroLength) {
        clone->m_radius = m_radius;
    }
    clone->m_startAngle = Normalized(m_startAngle);
    clone->m_sweepAngle = m_sweepAngle;
    CopyEndPoints(*clone, *this);
    return clone;
}

std::wstring ArcEnt::ToString() const {
    return L"Arc:\n\tS: " + StartPt().ToString() + L"\n\tE: " + EndPt().ToString() + L"\n\tD: C" +
           m_center.ToString() + L", R(" + FormatFixed(m_radius) + L"), StA(" + FormatFixed(m_startAngle) +
           L"), SwA(" + FormatFixed(m_sweepAngle) + L")";
}

bool ArcEnt::CopyFrom(const ProfileEnt& other) {
    if (other.EntType() != kArcEntType) {
        return false;
    }
    TakeSetLevelAndColour(*this, other);
    const auto* arc = dynamic_cast<const ArcEnt*>(&other);
    if (arc == nullptr) {
        return true;
    }
    m_center = arc->m_center;
    ClearEndPoints(*this);
    if (arc->m_radius > kZeroLength) {
        m_radius = arc->m_radius;
    }
    m_startAngle = Normalized(arc->m_startAngle);
    m_sweepAngle = arc->m_sweepAngle;
    CopyEndPoints(*this, *arc); // even when the radius was refused above
    return true;
}

const VectorEnt& ArcEnt::StartPt() const {
    // Returns a reference into the arc's own cache, so a later change to the arc can alter what
    // the caller holds.
    return FilledEndPoint(m_startPtCache, m_startPtValid, [this] { return PolarPoint(m_startAngle); });
}

const VectorEnt& ArcEnt::EndPt() const {
    return FilledEndPoint(m_endPtCache, m_endPtValid,
                          [this] { return PolarPoint(m_sweepAngle + m_startAngle); });
}

void ArcEnt::SetStartPt(const VectorEnt& point) {
    // The sense is taken from the present sweep, so moving an end keeps the direction of travel. A
    // point that is not on the circle through the other end is refused without notice to the
    // caller.
    const bool clockwise = m_sweepAngle < 0.0;
    SetFromPoints(point, EndPt(), m_center, clockwise);
}

void ArcEnt::SetEndPt(const VectorEnt& point) {
    const bool clockwise = m_sweepAngle < 0.0;
    SetFromPoints(StartPt(), point, m_center, clockwise);
}

double ArcEnt::MinX() const {
    return SmallestCoordinate(*this, &VectorEnt::x);
}
double ArcEnt::MinY() const {
    return SmallestCoordinate(*this, &VectorEnt::y);
}
double ArcEnt::MinZ() const {
    return m_center.z;
}
double ArcEnt::MaxX() const {
    return LargestCoordinate(*this, &VectorEnt::x);
}
double ArcEnt::MaxY() const {
    return LargestCoordinate(*this, &VectorEnt::y);
}
double ArcEnt::MaxZ() const {
    return m_center.z;
}

void ArcEnt::SetZ(double z) {
    m_center.z = z;
    SetEndPointsZ(*this, z);
}

double ArcEnt::LengthSquared() const {
    return Length() * Length();
}

double ArcEnt::Length() const {
    return std::fabs(m_sweepAngle * m_radius);
}

VectorEnt ArcEnt::StartDir() const {
    // The tangent is a quarter turn ahead of the radius for a counter-clockwise arc and behind it
    // for a clockwise one. At start angle 0 this gives (0, 1) or (0, -1).
    const double angle =
        m_sweepAngle > 0.0 ? Normalized(m_startAngle + kHalfPi) : Normalized(m_startAngle - kHalfPi);
    return {std::cos(angle), std::sin(angle), 0.0};
}

VectorEnt ArcEnt::EndDir() const {
    const double end = Normalized(m_startAngle + m_sweepAngle);
    const double angle = m_sweepAngle > 0.0 ? Normalized(end + kHalfPi) : Normalized(end - kHalfPi);
    return {std::cos(angle), std::sin(angle), 0.0};
}

VectorEnt ArcEnt::CalcPoint(double t) const {
    // The parameter is not clamped: values outside 0 to 1 give points on the same circle beyond
    // the arc's ends.
    return PolarPoint(Normalized(m_sweepAngle * t + m_startAngle));
}

double ArcEnt::CalcParameter(const VectorEnt& point) const {
    const VectorEnt d = point - m_center;
    // At the centre there is no direction to measure, and a zero sweep would be divided by below;
    // both cases answer 0.
    if (d.LengthSquared() < kCoincidentDistSq || std::fabs(m_sweepAngle) < kScalarTol) {
        return 0.0;
    }
    const VectorEnt s = StartPt() - m_center;
    const VectorEnt e = EndPt() - m_center;
    const double phi = Normalized(std::atan2(d.y, d.x));
    // AngleTo has no sign, so the cross product supplies it: u is the shorter way round from the
    // start, positive when counter-clockwise.
    double u = s.AngleTo(d);
    if (s.x * d.y - s.y * d.x < 0.0) {
        u = -u;
    }
    const double a0 = m_startAngle;
    const double w = m_sweepAngle;
    // The second form of each test covers spans that cross the direction of angle 0.
    const bool inside = w > 0.0
                            ? (a0 <= phi && phi <= a0 + w) || (a0 <= phi + kTwoPi && phi + kTwoPi <= a0 + w)
                            : (a0 + w <= phi && phi <= a0) || (a0 + w <= phi - kTwoPi && phi - kTwoPi <= a0);
    if (inside) {
        // The shorter way may run against the sweep. For start 0, sweep 3pi/2 and a point at
        // 5pi/4, u is -3pi/4, so the distance travelled is 2pi - 3pi/4 = 5pi/4 and the parameter
        // is 5/6.
        const bool withSweep = w > 0.0 ? u >= 0.0 : u <= 0.0;
        const double travelled = withSweep ? std::fabs(u) : kTwoPi - std::fabs(u);
        return travelled / std::fabs(w);
    }
    // Outside the span the nearer end decides. With start 0 and sweep pi/2, a point at pi is pi/2
    // past the end and gives 2, while one at 3pi/2 is pi/2 before the start and gives -1.
    const double beyondEnd = e.AngleTo(d);
    if (std::fabs(u) <= beyondEnd) {
        return -std::fabs(u) / std::fabs(w);
    }
    return 1.0 + beyondEnd / std::fabs(w);
}

VectorEnt ArcEnt::CalcClosestPoint(const VectorEnt& point, double& distSq) const {
    // Points of the arc are equally far from its centre, so the start stands in for them.
    if (PointsCoincide(point, m_center)) {
        distSq = m_radius * m_radius;
        return StartPt();
    }
    const double t = CalcParameter(point);
    if (t < 0.0 || t > 1.0) {
        return NearerEndPoint(*this, point, distSq);
    }
    const VectorEnt closest = CalcPoint(t);
    distSq = DistanceSquared(point, closest);
    return closest;
}

double ArcEnt::CalcDistance(const VectorEnt& point) const {
    double distSq = 0.0;
    CalcClosestPoint(point, distSq);
    return std::sqrt(distSq);
}

void ArcEnt::Reverse() {
    // The new start needs the old sweep, so it is set before the sign changes: start 0 with sweep
    // pi/2 becomes start pi/2 with sweep -pi/2.
    m_startAngle = Normalized(m_startAngle + m_sweepAngle);
    m_sweepAngle = -m_sweepAngle;
    ClearEndPoints(*this);
}

std::vector<std::shared_ptr<ProfileEnt>> ArcEnt::Split(std::int64_t count) const {
    const bool clockwise = m_sweepAngle < 0.0;
    // A refused piece repeats the template as the previous piece left it, with its caches clear.
    ArcEnt piece;
    return SplitByParameter(count, [&](const PieceSpan& span) {
        piece.SetFromPoints(CalcPoint(span.from), CalcPoint(span.to), m_center, clockwise);
        return std::make_shared<ArcEnt>(piece);
    });
}

bool ArcEnt::SetMinXEndPt(const VectorEnt& point) {
    const bool clockwise = m_sweepAngle <= 0.0;
    // Replaces whichever end has the smaller x; when both are equal it is the end point. The new
    // point must still lie on the circle, otherwise the result is false.
    if (EndPt().x > StartPt().x) {
        return SetFromPoints(point, EndPt(), m_center, clockwise);
    }
    return SetFromPoints(StartPt(), point, m_center, clockwise);
}

bool ArcEnt::SetMaxXEndPt(const VectorEnt& point) {
    const bool clockwise = m_sweepAngle <= 0.0;
    if (StartPt().x > EndPt().x) {
        return SetFromPoints(point, EndPt(), m_center, clockwise);
    }
    return SetFromPoints(StartPt(), point, m_center, clockwise);
}

bool ArcEnt::SetFromPoints(const VectorEnt& startPt, const VectorEnt& endPt, const VectorEnt& centrePt,
                           bool clockwise) {
    // Copies: callers pass the arc's own cached points and centre.
    const VectorEnt start = startPt;
    const VectorEnt end = endPt;
    const VectorEnt centre = centrePt;
    // The heights must match exactly, without a tolerance. This refusal leaves the caches alone,
    // whereas the one for unequal radii below clears them; neither changes centre, radius or
    // angles.
    if (start.z != end.z || start.z != centre.z) {
        return false;
    }
    const double startRadius = (start - centre).Length();
    const double endRadius = (end - centre).Length();
    // The comparison is negated so that a NaN distance is refused as well.
    if (!(std::fabs(startRadius - endRadius) < kScalarTol) || startRadius < kZeroLength) {
        ClearEndPoints(*this);
        return false;
    }
    m_startPtCache = start;
    m_endPtCache = end;
    m_center = centre;
    m_radius = startRadius;
    m_startAngle = Normalized(std::atan2(start.y - centre.y, start.x - centre.x));
    const double endAngle = Normalized(std::atan2(end.y - centre.y, end.x - centre.x));
    // From 3pi/2 to pi/2 the difference is -pi: a clockwise arc keeps it, a counter-clockwise one
    // gets +pi after adding a full turn. Coinciding ends are read as a full circle in the
    // requested sense, never as an empty arc.
    double sweep = endAngle - m_startAngle;
    if (clockwise) {
        if (std::fabs(sweep) < kScalarTol) {
            sweep = -kTwoPi;
        } else if (sweep > 0.0) {
            sweep = sweep - kTwoPi;
        }
    } else {
        if (std::fabs(sweep) < kScalarTol) {
            sweep = kTwoPi;
        } else if (sweep < 0.0) {
            sweep = sweep + kTwoPi;
        }
    }
    m_sweepAngle = sweep;
    m_startPtValid = true;
    m_endPtValid = true;
    return true;
}

void ArcEnt::CalcExtremePts(PointList& list) const {
    list.m_points.clear();
    list.push_back(StartPt());
    list.push_back(EndPt());
    for (double angle : kQuarterTurnAngles) {
        const VectorEnt q = PolarPoint(angle);
        const double t = CalcParameter(q);
        // The strict limits leave out quarter points that coincide with an end, as the ends are
        // already listed. An arc from pi/4 with sweep pi/2 adds just the point at pi/2.
        if (t > 0.0 && t < 1.0) {
            list.push_back(q);
        }
    }
}

bool ArcEnt::ToPoints(double chordTol, PointList& list) const {
    list.m_points.clear();
    if (chordTol < kScalarTol) {
        return false;
    }
    bool capped = false;
    const bool walked = WalkFacets(m_startAngle, m_sweepAngle, m_radius, chordTol, false, capped,
                                   [&](double angle) { list.push_back(PolarPoint(angle)); });
    // A failed walk or a lone point falls back to the straight connection of both ends.
    if (!walked || list.m_points.size() == 1) {
        list.m_points.clear();
        list.push_back(StartPt());
        list.push_back(EndPt());
    }
    // A capped walk returns false but leaves its points in the list, so the caller can still use
    // the coarser result.
    return !capped && !list.m_points.empty();
}

bool ArcEnt::ToLineEnts(double tolerance, std::vector<std::shared_ptr<ProfileEnt>>& out, bool tolIsAngle,
                        bool keepFullTurn) const {
    out.clear();
    double chordTol = tolerance;
    if (tolIsAngle) {
        // The sine of this angle equals cos(alpha/2). A tolerance of pi/2 gives pi/4 here and a
        // chord tolerance of about 0.293 times the radius; a tolerance of pi gives 0 and is
        // refused.
        const double half = (kPi - tolerance) * 0.5;
        if (std::fabs(half) < kScalarTol) {
            return false;
        }
        // The sagitta r(1 - cos(alpha/2)) of a chord spanning the angular step alpha.
        chordTol = (1.0 - std::sin(half)) * m_radius;
    }
    if (chordTol < kScalarTol) {
        return false;
    }
    const auto chord = [this](const VectorEnt& from, const VectorEnt& to) {
        return std::make_shared<LineEnt>(from, to, m_level, m_color);
    };
    bool capped = false;
    VectorEnt previous = StartPt();
    const bool walked =
        WalkFacets(m_startAngle, m_sweepAngle, m_radius, chordTol, keepFullTurn, capped, [&](double angle) {
            const VectorEnt p = PolarPoint(angle);
            // Skips facets of no length, such as the one from the start to a first walked point
            // that coincides with it.
            if (!PointsCoincide(p, previous)) {
                out.push_back(chord(previous, p));
            }
            previous = p;
        });
    // Fewer than two facets are replaced by one chord between the true ends, which carries the
    // arc's level and colour like the others.
    if (!walked || out.size() < 2) {
        out.clear();
        out.push_back(chord(StartPt(), EndPt()));
    } else if (!PointsCoincide(out.front()->StartPt(), StartPt())) {
        out.insert(out.begin(), chord(StartPt(), out.front()->StartPt()));
    }
    return !capped && !out.empty();
}
