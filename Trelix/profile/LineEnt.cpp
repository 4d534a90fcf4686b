/*
 * Answers every query on a straight segment from its two end points alone, so a moved end shows in
 * the next call with nothing to refresh. CalcParameter projects a point on the unbounded line
 * through both ends, and CalcPoint turns a parameter back into a point. CalcClosestPoint and
 * CalcDistance combine the two and fall back to an end point when the parameter leaves 0 to 1.
 * Split builds its pieces through CalcPoint as well.
 */
#include "profile/LineEnt.h"

#include "profile/detail/LevelAndColour.h"
#include "profile/detail/SplitByParameter.h"

#include <utility>

LineEnt::~LineEnt() = default;

int LineEnt::EntType() const {
    return kLineEntType;
}

// Scales about the coordinate origin, not about the line's start, so a line away from the origin
// also moves.
void LineEnt::Scale(double factor) {
    m_startPt *= factor;
    m_endPt *= factor;
}

void LineEnt::Translate(const VectorEnt& offset) {
    m_startPt += offset;
    m_endPt += offset;
}

void LineEnt::Rotate(double angle, const VectorEnt& centre) {
    m_startPt.Rotate(angle, centre);
    m_endPt.Rotate(angle, centre);
}

void LineEnt::Round(int decimals) {
    m_endPt.Round(decimals);
    m_startPt.Round(decimals);
}

bool LineEnt::operator==(const ProfileEnt& other) const {
    if (other.EntType() != kLineEntType) {
        return false;
    }
    const auto* line = dynamic_cast<const LineEnt*>(&other);
    return line != nullptr && EndPtsAreEqual(*line);
}

std::shared_ptr<ProfileEnt> LineEnt::Clone() const {
    return std::make_shared<LineEnt>(*this);
}

std::wstring LineEnt::ToString() const {
    return L"Line:\n\tS: " + m_startPt.ToString() + L"\n\tE: " + m_endPt.ToString();
}

bool LineEnt::CopyFrom(const ProfileEnt& other) {
    if (other.EntType() != kLineEntType) {
        return false;
    }
    TakeSetLevelAndColour(*this, other);
    if (const auto* line = dynamic_cast<const LineEnt*>(&other)) {
        // Each setter writes one point only, so the second read is still right when other is this
        // very line.
        SetStartPt(line->StartPt());
        SetEndPt(line->EndPt());
    }
    return true;
}

const VectorEnt& LineEnt::StartPt() const {
    return m_startPt;
}

const VectorEnt& LineEnt::EndPt() const {
    return m_endPt;
}

void LineEnt::SetStartPt(const VectorEnt& point) {
    m_startPt = point;
}

void LineEnt::SetEndPt(const VectorEnt& point) {
    m_endPt = point;
}

// Ties give the start point's coordinate.
double LineEnt::MinX() const {
    // A comparison with NaN is false, so a NaN coordinate at either end also gives the start
    // point's value. The five methods below work the same way.
    return m_startPt.x > m_endPt.x ? m_endPt.x : m_startPt.x;
}
double LineEnt::MinY() const {
    return m_startPt.y > m_endPt.y ? m_endPt.y : m_startPt.y;
}
double LineEnt::MinZ() const {
    return m_startPt.z > m_endPt.z ? m_endPt.z : m_startPt.z;
}
double LineEnt::MaxX() const {
    return m_startPt.x < m_endPt.x ? m_endPt.x : m_startPt.x;
}
double LineEnt::MaxY() const {
    return m_startPt.y < m_endPt.y ? m_endPt.y : m_startPt.y;
}
double LineEnt::MaxZ() const {
    return m_startPt.z < m_endPt.z ? m_endPt.z : m_startPt.z;
}

void LineEnt::SetZ(double z) {
    m_startPt.z = z;
    m_endPt.z = z;
}

double LineEnt::LengthSquared() const {
    return DistanceSquared(m_endPt, m_startPt);
}

double LineEnt::Length() const {
    return (m_endPt - m_startPt).Length();
}

VectorEnt LineEnt::StartDir() const {
    return (m_endPt - m_startPt).UnitVector();
}

VectorEnt LineEnt::EndDir() const {
    return StartDir();
}

// t is not clamped: on (0,0,0) to (10,0,0), 0.25 gives (2.5,0,0) and 1.5 gives (15,0,0). At t = 1
// rounding can leave the result a last digit away from m_endPt.
VectorEnt LineEnt::CalcPoint(double t) const {
    const VectorEnt d = m_endPt - m_startPt;
    return {m_startPt.x + d.x * t, m_startPt.y + d.y * t, m_startPt.z + d.z * t};
}

// A line with identical end points has no direction to project on: every point gets parameter 0,
// so its closest point is the start and its distance the distance to the start.
double LineEnt::CalcParameter(const VectorEnt& point) const {
    const VectorEnt d = m_endPt - m_startPt;
    const double lengthSq = d.LengthSquared();
    // An exact test that guards the division below; a length so small that its square underflows
    // to 0 counts as zero too.
    if (lengthSq == 0.0) {
        return 0.0;
    }
    // For (0,0,0) to (10,0,0) and the point (4,3,0) this is 40 / 100 = 0.4.
    return (point - m_startPt).Dot(d) / lengthSq;
}

VectorEnt LineEnt::CalcClosestPoint(const VectorEnt& point, double& distSq) const {
    const double t = CalcParameter(point);
    VectorEnt closest = CalcPoint(t);
    // Beyond an end the stored point itself is returned, free of CalcPoint's rounding. For (0,0,0)
    // to (10,0,0) and the point (13,4,0), t is 1.3, the result (10,0,0) and distSq 9 + 16 = 25.
    if (t < 0.0) {
        closest = m_startPt;
    } else if (t > 1.0) {
        closest = m_endPt;
    }
    distSq = DistanceSquared(point, closest);
    return closest;
}

// Repeats the end rule of CalcClosestPoint; change both together, or the distance and the closest
// point disagree.
double LineEnt::CalcDistance(const VectorEnt& point) const {
    const double t = CalcParameter(point);
    const VectorEnt onLine = CalcPoint(t);
    if (t < 0.0) {
        return (point - m_startPt).Length();
    }
    if (t > 1.0) {
        return point.Distance(m_endPt);
    }
    return (point - onLine).Length();
}

// Turns StartDir round and maps a parameter t to 1 - t; level and colour stay.
void LineEnt::Reverse() {
    std::swap(m_startPt, m_endPt);
}

// The pieces take level 1 and colour 10, not the line's.
std::vector<std::shared_ptr<ProfileEnt>> LineEnt::Split(std::int64_t count) const {
    // CalcPoint is linear in t, so equal parameter spans are equal lengths: a line of length 8
    // split by 4 gives pieces of length 2.
    return SplitByParameter(count, [this](const PieceSpan& span) {
        return std::make_shared<LineEnt>(CalcPoint(span.from), CalcPoint(span.to));
    });
}

// Both pairs must match within one orientation, so a line from A to B does not equal the
// degenerate line from A to A, although one pair coincides.
bool LineEnt::EndPtsAreEqual(const LineEnt& other) const {
    return (PointsCoincide(m_startPt, other.m_startPt) && PointsCoincide(m_endPt, other.m_endPt)) ||
           (PointsCoincide(m_startPt, other.m_endPt) && PointsCoincide(m_endPt, other.m_startPt));
}
