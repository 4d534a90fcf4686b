/*
 * Evaluates, measures and edits an elliptical arc through two conversions: CalcPointAtAngle turns
 * an own-frame polar angle into a world point, and CalcParameter turns a world point into a
 * fraction of the sweep. Closest-point, end-moving, extreme-point and facet code rest on one or
 * both. Edits must keep the cached end points in step: rigid moves carry them along, Reverse swaps
 * them, and edits that reshape the arc clear flags so that StartPt and EndPt recompute. Code that
 * writes the public fields directly has to clear the flags itself.
 */
#include "profile/EllipseEnt.h"

#include "profile/FormatFixed.h"
#include "profile/NormalizeAngle.h"
#include "profile/detail/EndPointCache.h"
#include "profile/detail/ExtremeCoordinate.h"
#include "profile/detail/FacetWalk.h"
#include "profile/detail/GeomTolerance.h"
#include "profile/detail/LevelAndColour.h"
#include "profile/detail/NearerEndPoint.h"
#include "profile/detail/SplitByParameter.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Chord tolerance of the polyline whose length stands for the ellipse's length.
constexpr double kLengthChordTol = 1e-4;

// For directions only (start, axis and polar angles); a sweep must not pass through here, since
// its sign carries the sense of travel.
double Normalized(double angle) {
    return NormalizeAngle(angle, false, false);
}

// A parameter in [0, 1], either bound within kScalarTol counting as inside.
bool WithinUnitSpan(double t) {
    // The tolerance is a fraction of the sweep, not a length. NaN fails both halves and counts as
    // outside.
    return (t > 0.0 || std::fabs(t) < kScalarTol) && (t < 1.0 || std::fabs(t - 1.0) < kScalarTol);
}

// The smaller of the two ways round between two angles of one turn.
double ShorterTurn(double from, double to) {
    // Both angles must already be normalized: a difference above 2pi would give a negative turn.
    // For 0.1 and 6.2 the difference is 6.1, so the result is about 0.183.
    const double d = std::fabs(from - to);
    return d > kTwoPi - d ? kTwoPi - d : d;
}

} // namespace

EllipseEnt::~EllipseEnt() = default;

int EllipseEnt::EntType() const {
    return kEllipseEntType;
}

void EllipseEnt::Scale(double factor) {
    const double major = std::fabs(factor * m_majorRadius);
    // Each radius is tested by itself, so a small factor can shrink one and leave the other,
    // changing the proportions.
    if (major > kZeroLength) {
        m_majorRadius = major;
    }
    ClearEndPoints(*this);
    const double minor = std::fabs(factor * m_minorRadius);
    if (minor > kZeroLength) {
        m_minorRadius = minor;
    }
}

void EllipseEnt::Translate(const VectorEnt& offset) {
    m_center += offset;
    ChangeValidEndPoints(*this, [&](VectorEnt& p) { p += offset; });
}

void EllipseEnt::Rotate(double angle, const VectorEnt& centre) {
    m_center.Rotate(angle, centre);
    // Start angle and sweep are measured in the own frame, so turning the axis angle turns them
    // too.
    m_angle = Normalized(angle + m_angle);
    ChangeValidEndPoints(*this, [&](VectorEnt& p) { p.Rotate(angle, centre); });
}

void EllipseEnt::Round(int decimals) {
    m_center.Round(decimals);
    ClearEndPoints(*this);
}

bool EllipseEnt::operator==(const ProfileEnt& other) const {
    if (other.EntType() != kEllipseEntType) {
        return false;
    }
    const auto* ellipse = dynamic_cast<const EllipseEnt*>(&other);
    // Angles are compared as stored, so 0 and a value just under 2pi differ. Level and colour play
    // no part.
    return ellipse != nullptr && std::fabs(m_majorRadius - ellipse->m_majorRadius) < kScalarTol &&
           std::fabs(m_minorRadius - ellipse->m_minorRadius) < kScalarTol &&
           std::fabs(m_angle - ellipse->m_angle) < kScalarTol &&
           std::fabs(m_startAngle - ellipse->m_startAngle) < kScalarTol &&
           std::fabs(m_sweepAngle - ellipse->m_sweepAngle) < kScalarTol &&
           PointsCoincide(m_center, ellipse->m_center);
}

std::shared_ptr<ProfileEnt> EllipseEnt::Clone() const {
    auto clone = std::make_shared<EllipseEnt>();
    // CopyFrom filters what it takes: a source radius of 1e-5 or less stays 0 in the clone. Split
    // uses the copy constructor instead, which keeps every field as it is.
    clone->CopyFrom(*this);
    return clone;
}

std::wstring EllipseEnt::ToString() const {
    return L"Ellipse:\n\tS: " + StartPt().ToString() + L"\n\tE: " + EndPt().ToString() + L"\n\tD: C" +
           m_center.ToString() + L", MaR(" + FormatFixed(m_majorRadius) + L"), MiR(" +
           FormatFixed(m_minorRadius) + L"), Ang(" + FormatFixed(m_angle) + L"), StA(" +
           FormatFixed(m_startAngle) + L"), SwA(" + FormatFixed(m_sweepAngle) + L")";
}

bool EllipseEnt::CopyFrom(const ProfileEnt& other) {
    if (other.EntType() != kEllipseEntType) {
        return false;
    }
    // Level and colour are taken before the cast, so they change even when the source reports this
    // kind but is no EllipseEnt.
    TakeSetLevelAndColour(*this, other);
    const auto* ellipse = dynamic_cast<const EllipseEnt*>(&other);
    if (ellipse == nullptr) {
        return true;
    }
    m_center = ellipse->m_center;
    ClearEndPoints(*this);
    // A radius too small to take leaves this ellipse's own radius in place; a negative one is
    // taken as its absolute value.
    if (std::fabs(ellipse->m_majorRadius) > kZeroLength) {
        m_majorRadius = std::fabs(ellipse->m_majorRadius);
    }
    if (std::fabs(ellipse->m_minorRadius) > kZeroLength) {
        m_minorRadius = std::fabs(ellipse->m_minorRadius);
    }
    m_startAngle = Normalized(ellipse->m_startAngle);
    m_sweepAngle = NormalizeAngle(ellipse->m_sweepAngle, true, true);
    m_angle = Normalized(ellipse->m_angle);
    CopyEndPoints(*this, *ellipse);
    return true;
}

const VectorEnt& EllipseEnt::StartPt() const {
    return FilledEndPoint(m_startPtCache, m_startPtValid, [this] { return CalcPoint(0.0); });
}

const VectorEnt& EllipseEnt::EndPt() const {
    return FilledEndPoint(m_endPtCache, m_endPtValid, [this] { return CalcPoint(1.0); });
}

double EllipseEnt::OwnPolarAngle(const VectorEnt& point) const {
    VectorEnt own = point;
    // Turning the point back by the axis angle puts it in the own frame. With an axis angle of
    // pi/2, a point straight above the centre gets polar angle 0.
    own.Rotate(-m_angle, m_center);
    return Normalized(std::atan2(own.y - m_center.y, own.x - m_center.x));
}

std::optional<EllipseEnt::EndMove> EllipseEnt::EndMoveTo(const VectorEnt& point) const {
    const double t = CalcParameter(point);
    // CalcPoint(t) lies on the ray through the point, so the two coincide only when the point is
    // on the ellipse.
    if (!PointsCoincide(point, CalcPoint(t))) {
        return std::nullopt;
    }
    const double dir = m_sweepAngle >= 0.0 ? 1.0 : -1.0;
    // Multiplying by the sense makes growth work both ways round: for a clockwise arc and a point
    // outside it, -1 * 1 makes the negative sweep more negative.
    const double f = WithinUnitSpan(t) ? -1.0 : 1.0;
    return EndMove{OwnPolarAngle(point), dir * f};
}

void EllipseEnt::SetStartPt(const VectorEnt& point) {
    if (const auto move = EndMoveTo(point)) {
        // Measured before the start angle is overwritten. With start 0, sweep pi/2 and a point at
        // pi/6, the start becomes pi/6 and the sweep pi/3, so the end stays at pi/2.
        const double delta = ShorterTurn(Normalized(m_startAngle), move->angle);
        m_startAngle = move->angle;
        m_sweepAngle = m_sweepAngle + delta * move->sweepSign;
    }
    ClearEndPoints(*this);
}

void EllipseEnt::SetEndPt(const VectorEnt& point) {
    if (const auto move = EndMoveTo(point)) {
        const double delta = ShorterTurn(Normalized(m_startAngle + m_sweepAngle), move->angle);
        m_sweepAngle = m_sweepAngle + delta * move->sweepSign;
    }
    // The start angle is untouched, so the cached start point remains valid.
    m_endPtValid = false;
}

double EllipseEnt::MinX() const {
    return SmallestCoordinate(*this, &VectorEnt::x);
}
double EllipseEnt::MinY() const {
    return SmallestCoordinate(*this, &VectorEnt::y);
}
double EllipseEnt::MinZ() const {
    return m_center.z;
}
double EllipseEnt::MaxX() const {
    return LargestCoordinate(*this, &VectorEnt::x);
}
double EllipseEnt::MaxY() const {
    return LargestCoordinate(*this, &VectorEnt::y);
}
double EllipseEnt::MaxZ() const {
    return m_center.z;
}

void EllipseEnt::SetZ(double z) {
    // Height does not affect x or y, so the cached end points need only the new z.
    m_center.z = z;
    SetEndPointsZ(*this, z);
}

double EllipseEnt::LengthSquared() const {
    return Length() * Length();
}

double EllipseEnt::Length() const {
    PointList polyline;
    // The result can be ignored: the tolerance is above the refusal limit, and a capped list still
    // holds points to measure.
    ToPoints(kLengthChordTol, polyline);
    double length = 0.0;
    for (std::size_t i = 1; i < polyline.m_points.size(); ++i) {
        length += (polyline.m_points[i - 1] - polyline.m_points[i]).Length();
    }
    return length;
}

// The tangent of x^2/a^2 + y^2/b^2 = 1 at an own-frame point (x, y) is (-y a^2, x b^2), taken here with
// the radii scaled to at most 1 against overflow. Where it vanishes (zero radii, a point at the centre)
// the circle's tangent at the same polar angle stands in. A zero sweep travels counter-clockwise.
VectorEnt EllipseEnt::TangentAt(const VectorEnt& point, double polarAngle) const {
    // The difference is a direction, so it is turned about the origin, not about the centre. For
    // radii 2 and 1 at own point (2, 0), the scaled radii 1 and 0.5 give (0, 0.5), hence the unit
    // tangent (0, 1).
    VectorEnt own = point - m_center;
    own.Rotate(-m_angle, VectorEnt());
    const double scale = std::max(std::fabs(m_majorRadius), std::fabs(m_minorRadius));
    const double a = scale > 0.0 ? m_majorRadius / scale : 0.0;
    const double b = scale > 0.0 ? m_minorRadius / scale : 0.0;
    VectorEnt tangent(-own.y * (a * a), own.x * (b * b), 0.0);
    if (!(tangent.LengthSquared() > 0.0)) {
        tangent = VectorEnt(-std::sin(polarAngle), std::cos(polarAngle), 0.0);
    }
    tangent.Rotate(m_angle, VectorEnt());
    if (m_sweepAngle < 0.0) {
        tangent = -tangent;
    }
    return tangent.UnitVector();
}

VectorEnt EllipseEnt::StartDir() const {
    return TangentAt(StartPt(), m_startAngle);
}

VectorEnt EllipseEnt::EndDir() const {
    return TangentAt(EndPt(), m_startAngle + m_sweepAngle);
}

VectorEnt EllipseEnt::CalcPoint(double t) const {
    // The parameter is linear in polar angle, not in length: t = 0.5 halves the sweep angle, but
    // in general not the curve.
    return CalcPointAtAngle(m_startAngle + t * m_sweepAngle);
}

double EllipseEnt::CalcParameter(const VectorEnt& point) const {
    // The centre has no direction and a vanishing sweep cannot be divided by, so both give 0, the
    // start.
    if (PointsCoincide(point, m_center) || std::fabs(m_sweepAngle) < kScalarTol) {
        return 0.0;
    }
    const double alpha = Normalized(std::atan2(point.y - m_center.y, point.x - m_center.x));
    // The axis angle is added because alpha is a world angle. With axis 0, start pi/2 and sweep
    // pi, a point straight left of the centre gives (pi - pi/2) / pi = 0.5.
    return (alpha - (m_startAngle + m_angle)) / m_sweepAngle;
}

VectorEnt EllipseEnt::CalcClosestPoint(const VectorEnt& point, double& distSq) const {
    const bool atCentre = PointsCoincide(point, m_center);
    if (atCentre) {
        // No ray leads from the centre to itself, so the two ends of the own y axis are tried and
        // the first on the arc is taken.
        for (double angle : {kHalfPi, kThreeHalfPi}) {
            const VectorEnt onMinorAxis = CalcPointAtAngle(angle);
            if (WithinUnitSpan(CalcParameter(onMinorAxis))) {
                distSq = std::min(m_minorRadius * m_minorRadius, m_majorRadius * m_majorRadius);
                return onMinorAxis;
            }
        }
    }
    const double t = CalcParameter(point);
    // CalcParameter gives 0 for the centre, which would pass as inside; the extra test sends that
    // case to the end points.
    if (WithinUnitSpan(t) && !atCentre) {
        const VectorEnt onRay = CalcPoint(t);
        distSq = DistanceSquared(point, onRay);
        return onRay;
    }
    return NearerEndPoint(*this, point, distSq);
}

double EllipseEnt::CalcDistance(const VectorEnt& point) const {
    double distSq = 0.0;
    CalcClosestPoint(point, distSq);
    return std::sqrt(distSq);
}

void EllipseEnt::Reverse() {
    // The new start needs the old sweep, so this comes before the negation. Start pi/2 with sweep
    // pi becomes start 3pi/2 with sweep -pi.
    m_startAngle = Normalized(m_startAngle + m_sweepAngle);
    m_sweepAngle = -m_sweepAngle;
    std::swap(m_startPtCache, m_endPtCache);
    std::swap(m_startPtValid, m_endPtValid);
}

std::vector<std::shared_ptr<ProfileEnt>> EllipseEnt::Split(std::int64_t count) const {
    return SplitByParameter(count, [this](const PieceSpan& span) {
        auto piece = std::make_shared<EllipseEnt>(*this);
        piece->m_startAngle = Normalized(m_startAngle + span.from * m_sweepAngle);
        piece->m_sweepAngle = m_sweepAngle * span.step;
        // The copy brought along the whole arc's cached end points, which do not fit the piece.
        ClearEndPoints(*piece);
        return piece;
    });
}

VectorEnt EllipseEnt::CalcPointAtAngle(double angle) const {
    const double theta = Normalized(angle);
    const double a = m_majorRadius;
    const double b = m_minorRadius;
    const VectorEnt& c = m_center;
    VectorEnt point = c;
    // The tangent grows without bound at the quarter turns, so these points are set directly.
    if (std::fabs(theta - kHalfPi) < kScalarTol) {
        point.y = c.y + b;
    } else if (std::fabs(theta - kThreeHalfPi) < kScalarTol) {
        point.y = c.y - b;
    } else {
        // The tangent repeats every half turn, so the sign selects the left half. The test relies
        // on theta being normalized.
        const double sigma = (theta > kHalfPi && theta < kThreeHalfPi) ? -1.0 : 1.0;
        const double tangent = std::tan(theta);
        const double aT = a * tangent;
        // With a = 2, b = 1 and theta = pi/4, d is sqrt(5) and both offsets are 2 / sqrt(5), about
        // 0.894, which satisfies x^2/4 + y^2 = 1.
        const double d = std::sqrt(std::fma(b, b, aT * aT));
        // A zero minor radius on the major axis leaves 0/0: the ray then meets the collapsed ellipse at
        // its centre, as it does at every other angle.
        if (d != 0.0) {
            point.x = SnapToNearestInteger(((b * a) / d) * sigma + c.x);
            point.y = SnapToNearestInteger(((b * a * tangent) / d) * sigma + c.y);
        }
    }
    // Turned last, because everything above, snapping included, works in the unturned frame.
    point.Rotate(m_angle, c);
    return point;
}

void EllipseEnt::CalcExtremePts(PointList& list) const {
    list.push_back(StartPt());
    list.push_back(EndPt());
    const double a = m_majorRadius;
    const double b = m_minorRadius;
    const double tangent = std::tan(m_angle);
    double tx = std::atan(-(b * tangent) / a);
    double ty = std::atan(b / (a * tangent));
    // Zero radii make 0/0: fall back to the axis directions.
    if (std::isnan(tx)) {
        tx = 0.0;
    }
    if (std::isnan(ty)) {
        ty = kHalfPi;
    }
    // atan covers only half a turn, so each angle is paired with its opposite. With axis angle 0
    // and positive radii the candidates are the four axis ends: 0, pi/2, pi and 3pi/2.
    for (double candidate : {tx, ty, tx + kPi, ty + kPi}) {
        const VectorEnt q = CalcPointAtAngle(candidate);
        if (WithinUnitSpan(CalcParameter(q))) {
            list.push_back(q);
        }
    }
}

bool EllipseEnt::ToPoints(double chordTol, PointList& list) const {
    list.m_points.clear();
    if (chordTol < kScalarTol) {
        return false;
    }
    bool capped = false;
    const bool walked =
        WalkFacets(m_startAngle, m_sweepAngle, m_minorRadius, chordTol, false, capped, [&](double angle) {
            VectorEnt p = CalcPointAtAngle(angle);
            p.z = m_center.z;
            list.push_back(p);
        });
    // Without a walk the two end points stand for the curve, and that counts as success.
    if (!walked) {
        list.push_back(StartPt());
        list.push_back(EndPt());
        return true;
    }
    return !capped && !list.m_points.empty();
}
