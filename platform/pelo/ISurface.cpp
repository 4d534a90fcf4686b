/*
 * Answers geometric queries on a surface's stored samples: box corners from extreme points, the
 * nearest cloud point by a full scan, and the nearest boundary point by projection onto segments.
 * World and view data are separate sets, and each query reads one of them as it stands, so they
 * must be filled beforehand. The parameter-plane profiles are derived from the world boundaries
 * and need rebuilding when those change.
 */
#include "pelo/ISurface.h"
#include "pelo/PeloTestControl.h"

#include "profile/LineEnt.h"
#include "profile/Profile.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {

struct Nearest {
    // Stays at DBL_MAX when there was no boundary point to measure, which callers test for.
    double distance = DBL_MAX;
    SurfacePoint point;
};

// The nearest point of the lists' segments; `metric` maps a position into the space distances are taken in.
template <typename Metric>
Nearest NearestOnBoundaries(const std::vector<SurfacePointList>& lists, const VectorEnt& target,
                            Metric metric) {
    Nearest best;
    const VectorEnt q = metric(target);
    for (const auto& list : lists) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const SurfacePoint& a = list[i];
            // The last point is paired with itself, so a list of one point still counts; no
            // segment is added from the last point back to the first.
            const SurfacePoint& b = list[i + 1 < list.size() ? i + 1 : i];
            const VectorEnt pa = metric(a.m_point);
            const VectorEnt ab = metric(b.m_point) - pa;
            const double lengthSq = ab.LengthSquared();
            // Projects the target onto the segment and clips to its ends. From (0,0,0) to (4,0,0),
            // target (1,2,0) gives 4/16 = 0.25; target (6,2,0) gives 1.5, clipped to 1. A
            // zero-length segment takes its start point, avoiding a division by zero.
            const double t = lengthSq > 0.0 ? std::clamp((q - pa).Dot(ab) / lengthSq, 0.0, 1.0) : 0.0;
            const double distance = (pa + ab * t).Distance(q);
            // Strictly less, so the earlier segment wins a tie.
            if (distance < best.distance) {
                best.distance = distance;
                best.point = a;
                // Interpolates the original positions, not the mapped ones, so a search in x and y
                // still returns a proper z. Members other than position and UV come from `a`.
                best.point.m_point = a.m_point + (b.m_point - a.m_point) * t;
                best.point.m_uv =
                    UVPoint(a.m_uv.u + (b.m_uv.u - a.m_uv.u) * t, a.m_uv.v + (b.m_uv.v - a.m_uv.v) * t);
            }
        }
    }
    return best;
}

} // namespace

namespace {

std::uint64_t& NewSurfaceResolution() {
    static std::uint64_t resolution = 10;
    return resolution;
}

} // namespace

void PeloTest::SetCloudResolution(std::uint64_t resolution) {
    // Constructors read this value once, so surfaces that already exist keep theirs.
    NewSurfaceResolution() = resolution;
}

std::uint64_t PeloTest::CloudResolution() {
    return NewSurfaceResolution();
}

ISurface::ISurface(double chordTolerance)
    : m_chordTolerance(chordTolerance), m_cloudResolution(NewSurfaceResolution()) {}

ISurface::ISurface(const ISurface* other) : m_cloudResolution(NewSurfaceResolution()) {
    // The assignment overwrites the resolution set above, so a copy takes the other surface's
    // value; only a null argument keeps the current setting.
    if (other)
        *this = *other;
}

ISurface::~ISurface() = default;

SurfacePoint ISurface::MinPt(bool world) const {
    const SurfacePoint* extremes = world ? m_worldMinPts : m_viewMinPts;
    SurfacePoint corner = extremes[0];
    // Extremes (1,5,7), (3,2,8) and (4,6,0) give the corner (1,2,0), which need not lie on the
    // surface. The other members, UV included, are those of the x extreme.
    corner.m_point = {extremes[0].m_point.x, extremes[1].m_point.y, extremes[2].m_point.z};
    return corner;
}

SurfacePoint ISurface::MaxPt(bool world) const {
    const SurfacePoint* extremes = world ? m_worldMaxPts : m_viewMaxPts;
    SurfacePoint corner = extremes[0];
    corner.m_point = {extremes[0].m_point.x, extremes[1].m_point.y, extremes[2].m_point.z};
    return corner;
}

bool ISurface::IsInWorldCoordinates() const {
    const auto identity = gte::Matrix<3, 3, double>::Identity();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Compared exactly, so a matrix that differs from the identity only by rounding counts
            // as a view.
            if (m_viewMatrix(i, j) != identity(i, j))
                return false;
        }
    }
    return true;
}

SurfacePoint ISurface::FindClosestCloudPointTo(const VectorEnt& point, bool world) const {
    const SurfacePointList& cloud = GetPointCloud(world);
    SurfacePoint closest(const_cast<ISurface*>(this));
    double best = DBL_MAX;
    for (const auto& candidate : cloud) {
        // Squared distances keep the same order and save the square root.
        const double distanceSq = DistanceSquared(candidate.m_point, point);
        if (distanceSq < best) {
            best = distanceSq;
            closest = candidate;
        }
    }
    return closest;
}

bool ISurface::CalcClosestEdgePoint3D(const VectorEnt& point, EdgePointStatus, SurfacePoint& out,
                                      double& distance, double edgeTolerance) const {
    const Nearest nearest =
        NearestOnBoundaries(m_worldBoundaries, point, [](const VectorEnt& p) { return p; });
    distance = nearest.distance;
    // The separate DBL_MAX test keeps an unlimited tolerance from accepting a point that was never
    // found. On false, `out` is left alone.
    if (nearest.distance == DBL_MAX || nearest.distance > edgeTolerance)
        return false;
    out = nearest.point;
    return true;
}

bool ISurface::CalcClosestEdgePoint2D(const VectorEnt& point, SurfacePoint& out, double edgeTolerance) const {
    // Flattens z to 0 for measuring only, so depth has no influence on which point is nearest.
    const Nearest nearest = NearestOnBoundaries(m_viewBoundaries, point,
                                                [](const VectorEnt& p) { return VectorEnt(p.x, p.y, 0.0); });
    if (nearest.distance == DBL_MAX || nearest.distance > edgeTolerance)
        return false;
    out = nearest.point;
    return true;
}

void ISurface::InitParaBoundaryProfileList() {
    // Starts from an empty list, so a repeated call replaces the profiles instead of adding to
    // them.
    m_paraBoundaryProfiles = ProfileList();
    for (const auto& list : m_worldBoundaries) {
        auto profile = std::make_shared<Profile>();
        // Joins neighbours, so n points give n - 1 lines; a list with fewer than two points still
        // adds a profile, without lines.
        for (std::size_t i = 1; i < list.size(); ++i) {
            const UVPoint& a = list[i - 1].m_uv;
            const UVPoint& b = list[i].m_uv;
            profile->Add(std::make_shared<LineEnt>(VectorEnt(a.u, a.v, 0.0), VectorEnt(b.u, b.v, 0.0)));
        }
        m_paraBoundaryProfiles.Add(profile);
    }
}

double ISurface::LimitU(double u) const {
    // std::clamp needs its lower bound first, so the ends are sorted in case the range runs
    // backwards: with MinU 5 and MaxU 2, u = 7 gives 5.
    return std::clamp(u, std::min(MinU(), MaxU()), std::max(MinU(), MaxU()));
}

double ISurface::LimitV(double v) const {
    return std::clamp(v, std::min(MinV(), MaxV()), std::max(MinV(), MaxV()));
}
