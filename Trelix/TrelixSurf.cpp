// Construction, evaluation, projection and the operations on the host entity of the surface adapter. The
// cloud, the boundaries and the extreme points are in TrelixSurfBoundaries.cpp.
#include "TrelixSurf.h"

#include "EntityCreation.h"
#include "HostPointConversion.h"
#include "hostmiscfncs.h"

#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/HostCoreBase.h"
#include "host/HostCurveSurfGeom.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr std::uint8_t kNormalReversedBit = SURF_NORMAL_REVERSED;
// Margin of the bounding-box test and of the distance test on a kernel projection.
constexpr double kProjectionMargin = 1e-8;
// Below this squared distance between from and to, a move within one view changes nothing.
constexpr double kNoMoveDistSq = 1e-24;
constexpr int kSurfaceSelectionBit = 4;
constexpr std::int16_t kCopiedFlagBit = 1 << 0;
constexpr std::int16_t kTransformFlagBit = 1 << 8;
constexpr int kTranslateMove = 0;
constexpr int kTranslateCopy = 1;
// Passed to the kernel in place of the surface's own view number when the closest point is wanted.
constexpr short kClosestPointView = -1;

// Runs the host's projection on a copy of the data; true when its result lies within maxDistance.
bool KernelProjection(surf_type data, short view, bool kernelFlag, const VectorEnt& point, const p_2d& start,
                      p_2d& uv, p_3d& projected, double maxDistance) {
    const p_3d target = ToHost(point);
    if (!project_pt_onto_surf(data, view, kernelFlag, target, start, uv, projected))
        return false;
    const double d = ToVector(projected).Distance(point);
    // The second test admits a hit on or just past the limit: with maxDistance 0.5, a distance of
    // 0.500000005 still counts. With maxDistance 0, only hits closer than 1e-8 do.
    return maxDistance > d || std::fabs(d - maxDistance) < kProjectionMargin;
}

// The comparisons are strict, so a point on a face of the box is not outside.
bool Outside(const VectorEnt& p, const VectorEnt& lo, const VectorEnt& hi) {
    return lo.x > p.x || lo.y > p.y || p.x > hi.x || p.y > hi.y || lo.z > p.z || p.z > hi.z;
}

} // namespace

// Evaluates with derivative order 0 and reads only the first result. The point is zeroed first, so
// a failed evaluation leaves the origin in it.
bool CalcSurfacePoint(const surf_type& surface, double u, double v, HostPoint& point) {
    point = {};
    p_3d results[3] = {};
    if (eval_surf(surface, 0, u, v, results, false, false) != 0)
        return false;
    point = results[0];
    return true;
}

bool CalcSurfaceNormal(const surf_type& surface, double u, double v, HostPoint& normal) {
    normal = {};
    p_3d results[3] = {};
    if (eval_surf(surface, 1, u, v, results, false, false) != 0)
        return false;
    // Order 1 also supplies the two first derivatives, whose cross product is the normal. For
    // (2,0,0) and (0,3,0) it is (0,0,6), scaled to (0,0,1), or (0,0,-1) when the surface is
    // flagged as reversed.
    const VectorEnt du = ToVector(results[1]), dv = ToVector(results[2]);
    VectorEnt n{du.y * dv.z - du.z * dv.y, du.z * dv.x - du.x * dv.z, du.x * dv.y - du.y * dv.x};
    const double length = n.Length();
    // Where the derivatives are parallel or zero there is no direction to scale; the function then
    // succeeds with a zero normal, which callers must allow for.
    if (length != 0.0)
        n = {n.x / length, n.y / length, n.z / length};
    if ((surface.flags & kNormalReversedBit) != 0)
        n = -n;
    normal = ToHost(n);
    return true;
}

bool ProjectPointOntoSurface(const surf_type& surface, std::int16_t view, bool kernelFlag,
                             const HostPoint& point, const p_2d& startUV, p_2d& uv, HostPoint& projected,
                             double maxDistance) {
    // Starts from the caller's value and is copied back even on refusal, so a hit rejected for its
    // distance still reaches the caller. Only the return value tells whether it was accepted.
    p_3d onSurface = projected;
    const bool accepted =
        KernelProjection(surface, view, kernelFlag, ToVector(point), startUV, uv, onSurface, maxDistance);
    projected = onSurface;
    return accepted;
}

TrelixSurf::TrelixSurf(const ent& surface, double chordTolerance, std::int16_t view)
    : ISurface(chordTolerance) {
    // Zeroed records give id 0, so an adapter built from an entity that is not a surface reports
    // false from Defined().
    std::memset(&m_surfEnt, 0, sizeof m_surfEnt);
    std::memset(&m_baseSurfEnt, 0, sizeof m_baseSurfEnt);
    if (surface.type != SURF_ID)
        return;
    m_surfEnt = surface;
    m_minUV = UVPoint(surface.u.sf.min_u, surface.u.sf.min_v);
    m_maxUV = UVPoint(surface.u.sf.max_u, surface.u.sf.max_v);
    InitPointCloud();
    InitTrimBoundaries();
    UpdateViewNumber(view);
}

TrelixSurf::TrelixSurf(const TrelixSurf& other)
    : ISurface(&other), m_surfEnt(other.m_surfEnt), m_baseSurfEnt(other.m_baseSurfEnt),
      m_viewNumber(other.m_viewNumber) {
    // Must follow the copying of the base, whose points still refer to the other surface.
    TakeOverPoints(other);
}

TrelixSurf& TrelixSurf::operator=(const TrelixSurf& other) {
    if (this == &other)
        return *this;
    // The base goes first because it brings over the lists that TakeOverPoints then repoints.
    ISurface::operator=(other);
    m_surfEnt = other.m_surfEnt;
    m_baseSurfEnt = other.m_baseSurfEnt;
    m_viewNumber = other.m_viewNumber;
    TakeOverPoints(other);
    return *this;
}

TrelixSurf::~TrelixSurf() = default;

// Makes the copied points refer to this surface and its lists. Without it they would point into
// the source and dangle once that is destroyed. A list is matched by its address in the source and
// replaced by the one at the same place here.
void TrelixSurf::TakeOverPoints(const TrelixSurf& source) {
    // The base copy leaves every point naming the source and the source's lists.
    const auto ownList = [&](const SurfacePointList* list) -> SurfacePointList* {
        // std::less orders pointers into unrelated arrays consistently, which the built-in
        // comparison does not promise.
        const std::less<const SurfacePointList*> before;
        const auto inside = [&](const std::vector<SurfacePointList>& from) {
            return !from.empty() && !before(list, from.data()) && before(list, from.data() + from.size());
        };
        // The copied vector has the same length and order, so the source's index is valid here.
        if (inside(source.m_worldBoundaries))
            return &m_worldBoundaries[list - source.m_worldBoundaries.data()];
        if (inside(source.m_viewBoundaries))
            return &m_viewBoundaries[list - source.m_viewBoundaries.data()];
        if (list == &source.m_worldCloud)
            return &m_worldCloud;
        if (list == &source.m_viewCloud)
            return &m_viewCloud;
        // A list that belongs to neither the source's boundaries nor its clouds is kept as it is.
        return const_cast<SurfacePointList*>(list);
    };
    const auto own = [&](SurfacePoint& point) {
        if (point.m_surface == &source)
            point.m_surface = this;
        point.m_pointList = ownList(point.m_pointList);
    };
    const auto ownLists = [&](std::vector<SurfacePointList>& lists) {
        for (auto& list : lists) {
            // Boundary lists are rebuilt rather than edited, so that the list itself is created
            // with the right surface and keeps its index.
            SurfacePointList owned(list.Surface() == &source ? this : list.Surface(), list.Index());
            for (SurfacePoint point : list) {
                own(point);
                owned.push_back(point);
            }
            // The extreme points are found again from the repointed points, not carried over from
            // the old list.
            owned.FindMinMaxPts();
            // Assigning into the existing element keeps its address, so the pointers that ownList
            // has already handed out stay valid.
            list = owned;
        }
    };
    ownLists(m_worldBoundaries);
    ownLists(m_viewBoundaries);
    for (SurfacePointList* cloud : {&m_worldCloud, &m_viewCloud}) {
        for (auto& point : *cloud)
            own(point);
    }
    // The extremes are separate copies of points, one per axis in each array, so they need the
    // same repointing.
    for (SurfacePoint* extremes : {m_worldMinPts, m_worldMaxPts, m_viewMinPts, m_viewMaxPts}) {
        for (int axis = 0; axis < 3; ++axis)
            own(extremes[axis]);
    }
}

bool TrelixSurf::Defined() const {
    // Deleting the entity or failing to build one leaves id 0, which makes this false.
    return m_surfEnt.id > 0;
}

bool TrelixSurf::Trimmed() const {
    return m_surfEnt.u.sf.kind == SURF_KIND_TRIMMED;
}

bool TrelixSurf::OuterTrimmed() const {
    return m_surfEnt.u.sf.outer_trimmed != 0;
}

bool TrelixSurf::Flat() const {
    // Both flatness values must lie strictly below the host's tolerance.
    return tol > m_surfEnt.u.sf.flatness1 && tol > m_surfEnt.u.sf.flatness2;
}

bool TrelixSurf::CalcPoint(double u, double v, VectorEnt& point) const {
    point = {};
    HostPoint result;
    if (!CalcSurfacePoint(m_surfEnt.u.sf, u, v, result))
        return false;
    point = ToVector(result);
    return true;
}

bool TrelixSurf::CalcNormal(double u, double v, VectorEnt& normal) const {
    // A failed evaluation leaves the Z axis in the result, whereas a degenerate spot succeeds with
    // a zero vector.
    normal = {0, 0, 1};
    HostPoint result;
    if (!CalcSurfaceNormal(m_surfEnt.u.sf, u, v, result))
        return false;
    normal = ToVector(result);
    return true;
}

// Goes from cheap to costly: a bounding-box test, then the kernel projection, then the closest
// edge point. The kernel needs a start in UV, either the caller's or that of the nearest cloud
// point.
ProjectionStatus TrelixSurf::CalcProjectedPoint(const VectorEnt& point, const UVPoint& startUV,
                                                bool useGivenUV, bool closest, bool kernelFlag,
                                                bool useBaseSurf, double maxDistance, double edgeTolerance,
                                                SurfacePoint& out) const {
    // Set before any test, so the result names this surface even when nothing is hit.
    out.m_surface = const_cast<TrelixSurf*>(this);
    out.m_pointList = nullptr;
    // A closest-point search can reach a surface up to maxDistance away, so the box grows by that
    // much: with 5, a side from 0 to 10 is tested as -5 to 15. Otherwise only the small margin is
    // added.
    const double margin = kProjectionMargin + (closest ? maxDistance : 0.0);
    const VectorEnt widen{margin, margin, margin};
    const VectorEnt lo = MinPt(false).m_point - widen;
    const VectorEnt hi = MaxPt(false).m_point + widen;
    // Only the box test uses the transformed point; the projection and the edge search get the
    // point as passed.
    const VectorEnt tested = IsInWorldCoordinates() ? point.Transform(m_viewMatrix, VectorEnt()) : point;
    if (Outside(tested, lo, hi))
        return PROJECTION_NONE;
    const UVPoint start = useGivenUV ? startUV : FindClosestCloudPointTo(point, false).m_uv;
    if (GetProjectedPointFromCADKernel(closest, kernelFlag, point, start, out, maxDistance, useBaseSurf))
        return PROJECTION_PROJECTED;
    // The edge search is the fallback after a kernel miss and is limited by edgeTolerance, not by
    // maxDistance.
    if (IsInWorldCoordinates()) {
        double distance = 0.0;
        return CalcClosestEdgePoint3D(point, EDGE_POINT_ANY, out, distance, edgeTolerance)
                   ? PROJECTION_EDGE_POINT
                   : PROJECTION_NONE;
    }
    return CalcClosestEdgePoint2D(point, out, edgeTolerance) ? PROJECTION_EDGE_POINT : PROJECTION_NONE;
}

// Writes to the result only after an accepted hit, so the edge search that follows a miss does not
// start from a rejected point.
bool TrelixSurf::GetProjectedPointFromCADKernel(bool closest, bool kernelFlag, const VectorEnt& point,
                                                const UVPoint& start, SurfacePoint& out, double maxDistance,
                                                bool useBaseSurf) const {
    const surf_type& data = useBaseSurf ? m_baseSurfEnt.u.sf : m_surfEnt.u.sf;
    const short view = closest ? kClosestPointView : m_viewNumber;
    p_2d uv{};
    p_3d projected{};
    if (!KernelProjection(data, view, kernelFlag, point, {start.u, start.v}, uv, projected, maxDistance))
        return false;
    out.m_point = ToVector(projected);
    out.m_uv = UVPoint(uv.x, uv.y);
    // The normal is cleared, not computed; a caller that needs it can pass the UV found here to
    // CalcNormal.
    out.m_normal = VectorEnt();
    return true;
}

long TrelixSurf::EntId() const {
    return m_surfEnt.id;
}

DB_LIST_ENT* TrelixSurf::EntPtr() const {
    return m_surfEnt.eptr;
}

ent& TrelixSurf::SurfEnt() {
    return m_surfEnt;
}

const ent& TrelixSurf::SurfEnt() const {
    return m_surfEnt;
}

std::int16_t TrelixSurf::ViewNumber() const {
    return m_viewNumber;
}

TrelixSurf TrelixSurf::GetBaseSurf() {
    const ent base = m_baseSurfEnt;
    // Only a trimmed surface has a base to return. The exception is a string literal, so a handler
    // must catch const char*.
    if (!Trimmed())
        throw "Cannot find base surface";
    return TrelixSurf(base, curve_chord_dev, 1);
}

void TrelixSurf::UpdateViewNumber(std::int16_t view) {
    // Zero and negative views are ignored, and a repeat of the current view skips the host lookup.
    if (view <= 0 || view == m_viewNumber)
        return;
    m_viewNumber = view;
    matrix_33 hostMatrix{};
    if (!get_view_matrix(view, hostMatrix))
        return;
    gte::Matrix<3, 3, double> matrix;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            matrix(r, c) = hostMatrix.m[r][c];
    }
    UpdateViewMatrix(matrix);
}

bool TrelixSurf::AsTransformed(const HostPoint& from, const HostPoint& to, std::int16_t fromView,
                               std::int16_t toView) {
    // The limit is on the squared distance, so it stands for a move of 1e-12. Equal points with
    // different views still go to the host.
    if (DistanceSquared(ToVector(from), ToVector(to)) < kNoMoveDistSq && fromView == toView)
        return true;
    bool ok = false;
    translate_silent(&m_surfEnt.eptr, false, kTranslateMove, from, to, fromView, toView, ok, true);
    if (!ok)
        return false;
    // The host has changed the entity in its database, so the record is read again before the
    // cloud and the boundaries are rebuilt from it.
    if (get_ent_from_eptr(m_surfEnt.eptr, m_surfEnt) != 0)
        return false;
    InitPointCloud();
    InitTrimBoundaries();
    UpdateViewNumber(toView);
    return true;
}

TrelixSurf TrelixSurf::Transform(const HostPoint& from, const HostPoint& to, long fromView, long toView,
                                 std::uint8_t colour, int level, bool flag, bool& ok) const {
    // A local pointer, because the host is given its address and the copy is then read through it;
    // this surface keeps pointing to its own entity.
    DB_LIST_ENT* node = m_surfEnt.eptr;
    ent moved;
    // If the host makes no copy, the record stays zeroed and the returned surface is not
    // Defined().
    std::memset(&moved, 0, sizeof moved);
    translate_silent(&node, false, kTranslateCopy, from, to, static_cast<short>(fromView),
                     static_cast<short>(toView), ok, true);
    if (ok) {
        ok = get_ent_from_eptr(node, moved) == 0;
        if (ok) {
            // The bits are added to those the copy already has: from flags 0 the result is 1, or
            // 257 when flag is set.
            moved.flags =
                static_cast<std::int16_t>(moved.flags | kCopiedFlagBit | (flag ? kTransformFlagBit : 0));
            moved.color = colour;
            moved.level = level;
            // Writes the flags, colour and level to the database; until here they are only in the
            // local record.
            rewrite_ent(moved, 0);
        }
    }
    return TrelixSurf(moved, m_chordTolerance, static_cast<std::int16_t>(toView));
}

// Copies by a move from a point to itself within one view. This works because Transform, unlike
// AsTransformed, has no early exit for such a move. The ok flag is dropped, so callers should test
// Defined() on the result.
TrelixSurf TrelixSurf::Copy() const {
    bool ok = false;
    const HostPoint origin;
    return Transform(origin, origin, m_viewNumber, m_viewNumber, m_surfEnt.color, m_surfEnt.level, false, ok);
}

// The bit is held both in this adapter's record and in the database, so both are cleared.
void TrelixSurf::ClearSelBit() {
    sel_bit_turn_off(m_surfEnt, kSurfaceSelectionBit);
    ClearEntitySelBit();
}

void TrelixSurf::ClearEntitySelBit() const {
    // Works on a record freshly read by id, so other changes held only in this adapter's record
    // are not written out with it.
    ent record;
    if (!GetEntFromId(EntId(), record, -1))
        return;
    sel_bit_turn_off(record, kSurfaceSelectionBit);
    rewrite_ent(record, 0);
}

void TrelixSurf::DeleteOrBlankSurfaceEnt(bool blank) {
    bool done = false;
    delete_ent(m_surfEnt.eptr, true, blank, true, &done, false);
    // A deleted entity must not be reached through the old id or pointer, so the record is zeroed.
    // A blanked one still exists and keeps its record.
    if (!blank)
        std::memset(&m_surfEnt, 0, sizeof m_surfEnt);
}

void TrelixSurf::DrawPolyLine(std::uint8_t colour, int level) const {
    for (const SurfacePointList& list : m_worldBoundaries) {
        // Starts at the second point and looks back, so n points give n - 1 segments and a list
        // with fewer than two draws nothing.
        for (std::size_t i = 1; i < list.size(); ++i) {
            const VectorEnt& a = list[i - 1].m_point;
            const VectorEnt& b = list[i].m_point;
            // Each segment is a separate line entity with its own node and flag, so one that fails
            // does not stop the rest.
            DB_LIST_ENT* node = nullptr;
            bool ok = false;
            PLine(ToHost(a), ToHost(b), false, 1, colour, level, 1, &node, ok);
        }
    }
}
