/*
 * Projects points onto an ordered set of surfaces and copies such sets. Both CalcProjectedPoint
 * searches stop at the first surface that answers, while the view and closest-point searches try
 * every surface and keep the nearest hit. m_lastIndex and m_lastUV carry a hit from one call to
 * the next: the search with useLast reads and renews both, and the view search renews only the
 * index. The normal is worked out last, for the chosen hit alone.
 */
#include "HostMultiAxSurfaces.h"

#include "host/HostApp.h"

#include <cfloat>

// A set is destroyed through ISurfaces, whose destructor is not virtual: it must hold nothing of its own.
static_assert(sizeof(HostMultiAxSurfaces) == sizeof(ISurfaces));

namespace {

// Edge tolerance of the projections along the view.
constexpr double kViewEdgeTolerance = 0.002;

} // namespace

HostMultiAxSurfaces::HostMultiAxSurfaces() {
    // Read once, at construction: a later change of curve_chord_dev does not reach this set, and
    // copies take over the tolerance of their source.
    m_tolerance = curve_chord_dev;
}

HostMultiAxSurfaces::HostMultiAxSurfaces(const HostMultiAxSurfaces& other) = default;
HostMultiAxSurfaces& HostMultiAxSurfaces::operator=(const HostMultiAxSurfaces& other) = default;
HostMultiAxSurfaces::~HostMultiAxSurfaces() = default;

std::unique_ptr<ISurfaces> HostMultiAxSurfaces::CopySurfaces() {
    return std::unique_ptr<ISurfaces>(new HostMultiAxSurfaces(*this));
}

std::unique_ptr<ISurfaces> HostMultiAxSurfaces::CopySurfaces(const std::vector<std::uint64_t>& indices) {
    HostMultiAxSurfaces copy;
    copy.m_tolerance = m_tolerance;
    copy.m_lastIndex = m_lastIndex;
    copy.m_lastUV = m_lastUV;
    copy.m_viewMatrix = m_viewMatrix;
    for (const std::uint64_t index : indices) {
        // Indices past the end are skipped without notice, so the copy can be smaller than the
        // list. With three surfaces, {2, 7, 0} hands over surface 2, then surface 0.
        if (index < size())
            copy.push_back(m_surfaces[index]);
    }
    return std::unique_ptr<ISurfaces>(new HostMultiAxSurfaces(copy));
}

ProjectionStatus HostMultiAxSurfaces::CalcProjectedPoint(const VectorEnt& point, double maxDistance,
                                                         double edgeTolerance, SurfacePoint& out) const {
    // The order of the set decides, not the distance: a later surface that lies nearer is not
    // tried once an earlier one has answered.
    for (const auto& surface : m_surfaces) {
        const ProjectionStatus status = surface->CalcProjectedPoint(point, UVPoint(), false, true, false,
                                                                    false, maxDistance, edgeTolerance, out);
        if (status != PROJECTION_NONE) {
            out.UpdateNormalFromSurface();
            return status;
        }
    }
    return PROJECTION_NONE;
}

ProjectionStatus HostMultiAxSurfaces::CalcProjectedPoint(const VectorEnt& point, double maxDistance,
                                                         double edgeTolerance, SurfacePoint& out,
                                                         bool& useLast) {
    ProjectionStatus status = PROJECTION_NONE;
    std::uint64_t hit = m_lastIndex;
    // The last hit is tried first, starting from its stored parameters. The range test keeps an
    // index beyond the present size from being used.
    if (useLast && m_lastIndex < size()) {
        status = m_surfaces[m_lastIndex]->CalcProjectedPoint(point, m_lastUV, true, true, false, false,
                                                             maxDistance, edgeTolerance, out);
    }
    // Skipped when the last surface has answered. Otherwise all surfaces are tried from the start,
    // the last one included, now without the stored parameters as a given start. After a hit at k
    // = 3 the status ends the loop, so hit stays 3.
    for (std::uint64_t k = 0; status == PROJECTION_NONE && k < size(); ++k) {
        status = m_surfaces[k]->CalcProjectedPoint(point, m_lastUV, false, true, false, false, maxDistance,
                                                   edgeTolerance, out);
        hit = k;
    }
    // A miss leaves the remembered hit and useLast as they were.
    if (status == PROJECTION_NONE)
        return PROJECTION_NONE;
    m_lastIndex = hit;
    m_lastUV = out.m_uv;
    useLast = true;
    out.UpdateNormalFromSurface();
    return status;
}

ProjectionStatus HostMultiAxSurfaces::CalcViewProjectedPoint(const VectorEnt& point, SurfacePoint& out,
                                                             bool& useGivenUV) {
    VectorEnt mapped = point;
    mapped.TransformTransposed(m_viewMatrix);
    double best = DBL_MAX;
    ProjectionStatus result = PROJECTION_NONE;
    for (std::uint64_t k = 0; k < size(); ++k) {
        SurfacePoint scratch(m_surfaces[k].get());
        // Each member measures its limit to the mapped point, so none is handed the best distance so far.
        const ProjectionStatus status = m_surfaces[k]->CalcProjectedPoint(
            mapped, UVPoint(), useGivenUV, false, false, false, DBL_MAX, kViewEdgeTolerance, scratch);
        if (status == PROJECTION_NONE)
            continue;
        // Measured to the point as given, not to the mapped one. Squares order the hits as the
        // distances would, without a root.
        const double distanceSq = DistanceSquared(scratch.m_point, point);
        // The comparison is strict, so of two equally near hits the earlier surface wins.
        if (best > distanceSq) {
            out = scratch;
            best = distanceSq;
            m_lastIndex = k;
            result = status;
        }
    }
    if (result != PROJECTION_NONE)
        out.UpdateNormalFromSurface();
    return result;
}

ProjectionStatus HostMultiAxSurfaces::CalcClosestPoint(const VectorEnt& point, double maxDistance,
                                                       double edgeTolerance, SurfacePoint& out) const {
    double best = DBL_MAX;
    ProjectionStatus result = PROJECTION_NONE;
    // One scratch serves all surfaces; out is written only when a hit beats the best so far, so a
    // complete miss leaves it unchanged.
    SurfacePoint scratch;
    for (const auto& surface : m_surfaces) {
        const ProjectionStatus status = surface->CalcProjectedPoint(
            point, UVPoint(), false, true, false, false, maxDistance, edgeTolerance, scratch);
        if (status == PROJECTION_NONE)
            continue;
        const double distance = point.Distance(scratch.m_point);
        if (best > distance) {
            out = scratch;
            best = distance;
            result = status;
        }
    }
    if (result != PROJECTION_NONE)
        out.UpdateNormalFromSurface();
    return result;
}

void HostMultiAxSurfaces::ClearSelBits() const {
    for (const auto& surface : m_surfaces) {
        // Members of other types give a null pointer here and are passed over.
        if (const auto* adapter = dynamic_cast<const TrelixSurf*>(surface.get()))
            adapter->ClearEntitySelBit();
    }
    // Once after the loop, not per surface, and also when no bit was cleared.
    repaint_graphics();
}
