// The sampled forms of the surface adapter: the point cloud, the boundary lists (trim loops and the
// parameter rectangle, refined against the chordal tolerance) and the extreme points of the bounding box.
#include "TrelixSurf.h"

#include "HostPointConversion.h"

#include "host/HostCore.h"
#include "host/HostCoreBase.h"
#include "host/HostCurveSurfGeom.h"
#include "profile/LineEnt.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// An edge walk takes this many steps; a step below kScalarTol walks nothing.
constexpr int kEdgeSteps = 100;
// Refinement stops splitting at this depth, or when a piece is no wider than kScalarTol: a tolerance of
// zero, or one below the surface's rounding, would split for ever.
constexpr int kMaxRefineDepth = 12;
// Extreme-point searches sample a window at this many steps per parameter.
constexpr int kSearchSteps = 10;
// The public search's second pass looks within this share of the rectangle around the first result.
constexpr double kSearchWindowShare = 1.0 / 200.0;

// One side of the parameter rectangle: one parameter moves from `from` to `to` while the other
// stays at `constant`. `from` may be the larger value, which is how the third and fourth sides run
// backwards.
struct EdgeRun {
    double from;
    double to;
    double constant;
};

// Any axis other than 0 or 1 gives z, so a bad index does not fail here. The reference lets
// CalcBoundingBox overwrite a single coordinate of a stored extreme.
double& Coordinate(VectorEnt& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

double Coordinate(const VectorEnt& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The axis also indexes the arrays of three extremes, so it is forced into range first: -1 becomes
// 0 and 7 becomes 2.
int ClampAxis(int axis) {
    return axis < 0 ? 0 : axis > 2 ? 2 : axis;
}

bool WalksU(UVStart edge) {
    return edge == UVSTART_MIN_V || edge == UVSTART_MAX_V;
}

// False when the list cannot be made that long.
bool Resized(SurfacePointList& list, std::uint64_t count) {
    // Both exceptions become a plain false, so InitPointCloud can drop the two clouds together
    // instead of leaving one resized and the other not.
    try {
        list.resize(count);
    } catch (const std::length_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

// Fills an N x N grid in which u is the outer index: with N = 5, the sample for u step 2 and v
// step 3 is entry 2 * 5 + 3 = 13. Neighbouring entries of a row differ in v.
void TrelixSurf::InitPointCloud() {
    const std::uint64_t n = m_cloudResolution;
    // A resolution whose N x N points overflow, or cannot be held, gives no cloud rather than a short one.
    const bool countFits = n == 0 || n <= std::numeric_limits<std::uint64_t>::max() / n;
    // The division tests the product without forming it. For n = 2^32 the limit is 2^32 - 1, so n
    // is refused, where n * n would have wrapped to 0.
    if (!countFits || !Resized(m_worldCloud, n * n) || !Resized(m_viewCloud, n * n)) {
        m_worldCloud.clear();
        m_viewCloud.clear();
        return;
    }
    const double minU = MinU(), maxU = MaxU(), minV = MinV(), maxV = MaxV();
    // N samples have N - 1 gaps between them: five samples over 0 to 1 are 0.25 apart. A single
    // sample has no gap, so its step is 0 instead of a division by zero, and it lies at the
    // minimum corner.
    const double du = n > 1 ? (maxU - minU) / static_cast<double>(n - 1) : 0.0;
    const double dv = n > 1 ? (maxV - minV) / static_cast<double>(n - 1) : 0.0;
    double u = minU;
    for (std::uint64_t i = 0; i < n; ++i) {
        // Adding du repeatedly gathers rounding, so a value within tol of the maximum is set to it
        // and the last row lies on the edge itself.
        if (std::fabs(tol) > std::fabs(u - maxU))
            u = maxU;
        double v = minV;
        for (std::uint64_t j = 0; j < n; ++j) {
            if (std::fabs(tol) > std::fabs(v - maxV))
                v = maxV;
            SurfacePoint& sample = m_worldCloud[i * n + j];
            p_3d results[3] = {};
            // A sample that cannot be evaluated keeps its default point and parameters but still
            // takes its slot, so the index i * n + j stays valid for the others.
            if (eval_surf(m_surfEnt.u.sf, 0, u, v, results, false, false) == 0) {
                sample.m_point = ToVector(results[0]);
                sample.m_uv = UVPoint(u, v);
            }
            sample.m_surface = this;
            m_viewCloud[i * n + j] = sample;
            v += dv;
        }
        u += du;
    }
}

// Builds the world lists first and then copies them to the view lists. A trimmed surface whose
// base surface cannot be read ends with no world boundaries.
void TrelixSurf::InitTrimBoundaries() {
    m_worldBoundaries.clear();
    if (Trimmed()) {
        if (get_ent_from_eptr(m_surfEnt.u.sf.base_eptr, m_baseSurfEnt) != 0)
            return;
        // Without an outer trim loop the parameter rectangle stands in as the outside, and it goes
        // in ahead of the loops taken from the record.
        if (!OuterTrimmed())
            MakeUntrimmedOuterBdry();
        GetTrimBoundariesFromSurface();
    } else {
        MakeUntrimmedOuterBdry();
    }
    // This works on the stored lists, not on the local ones they were built from, and comes before
    // the copy so that the view lists start from finished ones. CalcBoundingBox reads the extremes
    // found here.
    for (auto& list : m_worldBoundaries) {
        list.SetPointListInPoints();
        list.FindMinMaxPts();
    }
    m_viewBoundaries.clear();
    for (const auto& list : m_worldBoundaries)
        m_viewBoundaries.push_back(list);
    InitParaBoundaryProfileList();
}

void TrelixSurf::GetTrimBoundariesFromSurface() {
    const surf_type& data = m_surfEnt.u.sf;
    // The record gives the trim array no length. The loop directory follows the pairs of all loops, at pair
    // index loop_dir, so a loop is walked only when its pairs lie within those first loop_dir pairs; one
    // that would run past them (into the directory or off the array) is left out.
    if (!data.trim || data.loop_dir < 0)
        return;
    const std::int64_t pairsInArray = data.loop_dir;
    for (std::int32_t i = 0; i < data.num_loops; ++i) {
        // Directory entries sit one per double behind the pairs, two doubles to a pair: with
        // loop_dir 100, entry 3 is at trim[203]. The bytes are copied out because the slot holds a
        // trim_loop_dir, not a number.
        trim_loop_dir entry;
        std::memcpy(&entry, &data.trim[2 * pairsInArray + i], sizeof entry);
        // The loop is gathered here first, so one that yields no points adds no empty boundary.
        SurfacePointList scratch(this, i);
        const std::int64_t first = entry.first;
        // The masked count is one less than the number of pairs: a stored 3 means 4 pairs. The sum
        // is made in 64 bits so that the range test below cannot wrap.
        const std::int64_t pairs = static_cast<std::int64_t>(entry.count & TRIM_LOOP_COUNT_MASK) + 1;
        if ((entry.count & TRIM_LOOP_SKIPPED) == 0 && first >= 0 && first + pairs <= pairsInArray) {
            for (std::int64_t k = 0; k < pairs; ++k) {
                const double* pair = &data.trim[2 * (first + k)];
                p_3d results[3] = {};
                if (eval_surf(data, 0, pair[0], pair[1], results, false, false) != 0)
                    continue;
                SurfacePoint point(this);
                point.m_point = ToVector(results[0]);
                point.m_uv = UVPoint(pair[0], pair[1]);
                scratch.push_back(point);
            }
        }
        if (scratch.empty())
            continue;
        // The first point is repeated at the end to close the loop. A loop with one usable pair
        // therefore becomes two equal points.
        scratch.push_back(SurfacePoint(scratch[0]));
        SurfacePointList& boundary = m_worldBoundaries.emplace_back(this, i);
        for (const SurfacePoint& source : scratch) {
            SurfacePoint point(this);
            point.m_point = source.m_point;
            point.m_uv = source.m_uv;
            point.m_pointList = &boundary;
            boundary.push_back(point);
        }
    }
}

// The sides follow one another round the rectangle, (minU, minV), (maxU, minV), (maxU, maxV),
// (minU, maxV) and back. Since RefineSegment adds a start point only to an empty list, the inner
// corners appear once and the first corner returns as the last point.
void TrelixSurf::MakeUntrimmedOuterBdry() {
    SurfacePointList rectangle(this, 0);
    for (const UVStart edge : {UVSTART_MIN_V, UVSTART_MAX_U, UVSTART_MAX_V, UVSTART_MIN_U})
        WalkEdge(edge, m_chordTolerance, rectangle);
    m_worldBoundaries.push_back(rectangle);
}

void TrelixSurf::AddUntrimmedBdry(UVStart edge, double tolerance, SurfacePointList& list) const {
    WalkEdge(edge, tolerance, list);
}

// Appends four lists to whatever `edges` already holds. Clearing the list between sides gives each
// side its own start point, so neighbouring sides both contain their shared corner. A side too
// short to walk still adds its list, empty.
void TrelixSurf::GetUVConstSurfaceEdges(std::vector<SurfacePointList>& edges) const {
    SurfacePointList list;
    for (const UVStart edge : {UVSTART_MIN_V, UVSTART_MAX_U, UVSTART_MAX_V, UVSTART_MIN_U}) {
        WalkEdge(edge, m_chordTolerance, list);
        edges.push_back(list);
        list.clear();
    }
}

void TrelixSurf::WalkEdge(UVStart edge, double tolerance, SurfacePointList& list) const {
    EdgeRun run{};
    switch (edge) {
    case UVSTART_MIN_V:
        run = {MinU(), MaxU(), MinV()};
        break;
    case UVSTART_MAX_U:
        run = {MinV(), MaxV(), MaxU()};
        break;
    case UVSTART_MAX_V:
        run = {MaxU(), MinU(), MaxV()};
        break;
    case UVSTART_MIN_U:
        run = {MaxV(), MinV(), MinU()};
        break;
    default:
        return;
    }
    // The step is negative for a side that runs backwards, hence the absolute value. A collapsed
    // side returns before it adds anything, and the next side carries on from the points already
    // there.
    const double step = (run.to - run.from) / kEdgeSteps;
    if (std::fabs(step) < kScalarTol)
        return;
    // The last step ends at the edge's end exactly, however far rounding has carried the others.
    double cur = run.from;
    for (int k = 1; k <= kEdgeSteps && !(std::fabs(cur - run.to) < kScalarTol); ++k) {
        const double next = k == kEdgeSteps ? run.to : cur + step;
        AddBdrySegment(cur, next, run.constant, edge, tolerance, list);
        cur = next;
    }
    list.SetPointListInPoints();
}

// Starts the recursion at depth 0. With 12 levels of halving, one step of an edge can become at
// most 4096 pieces.
void TrelixSurf::AddBdrySegment(double start, double end, double constant, UVStart edge, double tolerance,
                                SurfacePointList& list) const {
    RefineSegment(start, end, constant, edge, tolerance, list, 0);
}

// Halves the piece until the surface point at its middle parameter lies within the tolerance of
// the chord. Each finished piece adds its end only, and the first half is done before the second,
// so points come out in walking order: 0 to 0.01, split once, adds 0.005 and then 0.01.
void TrelixSurf::RefineSegment(double start, double end, double constant, UVStart edge, double tolerance,
                               SurfacePointList& list, int depth) const {
    auto* self = const_cast<TrelixSurf*>(this);
    SurfacePoint s(self), m(self), e(self);
    const double mid = (start + end) * 0.5;
    EvalSurf(start, constant, edge, s);
    EvalSurf(mid, constant, edge, m);
    EvalSurf(end, constant, edge, e);
    if (list.empty())
        list.push_back(s);
    // Coinciding ends give a chord without direction, so the piece is not measured or split. Its
    // end is still added, so a side that shrinks to one point in space keeps its different
    // parameters.
    if (!PointsCoincide(s.m_point, e.m_point) && depth < kMaxRefineDepth &&
        std::fabs(end - start) > kScalarTol) {
        const LineEnt chord(s.m_point, e.m_point);
        if (chord.CalcDistance(m.m_point) > tolerance) {
            RefineSegment(start, mid, constant, edge, tolerance, list, depth + 1);
            RefineSegment(mid, end, constant, edge, tolerance, list, depth + 1);
            return;
        }
    }
    list.push_back(e);
}

void TrelixSurf::EvalSurf(double walking, double constant, UVStart edge, SurfacePoint& out) const {
    if (edge != UVSTART_MIN_V && edge != UVSTART_MAX_U && edge != UVSTART_MAX_V && edge != UVSTART_MIN_U)
        return;
    const double u = WalksU(edge) ? walking : constant;
    const double v = WalksU(edge) ? constant : walking;
    CalcPoint(u, v, out.m_point);
    out.m_uv = UVPoint(u, v);
}

// Samples an 11 x 11 grid over the window and keeps the best point. The comparison is strict, so
// the first of equal samples wins. If nothing can be evaluated, `out` keeps the DBL_MAX or
// -DBL_MAX start value in its coordinates.
void TrelixSurf::FindMinMaxPoint(int axis, MinMax kind, SurfacePoint& out, const UVPoint& lo,
                                 const UVPoint& hi) const {
    const int k = ClampAxis(axis);
    out.m_surface = const_cast<TrelixSurf*>(this);
    const bool minimum = kind == MINMAX_MINIMUM;
    const double start = minimum ? DBL_MAX : -DBL_MAX;
    VectorEnt best{start, start, start};
    UVPoint bestUV;
    // Callers widen their windows past the rectangle's edges, so the corners go through LimitU and
    // LimitV before the steps are worked out.
    const double ua = LimitU(lo.u), va = LimitV(lo.v), ub = LimitU(hi.u), vb = LimitV(hi.v);
    const double du = (ub - ua) / kSearchSteps, dv = (vb - va) / kSearchSteps;
    // A window with no real width in one parameter is sampled once there, not eleven times at the
    // same value.
    const int nu = std::fabs(du) < kScalarTol ? 1 : kSearchSteps + 1;
    const int nv = std::fabs(dv) < kScalarTol ? 1 : kSearchSteps + 1;
    const bool world = IsInWorldCoordinates();
    double u = ua;
    for (int i = 0; i < nu; ++i, u += du) {
        if (std::fabs(u - ub) < kScalarTol)
            u = ub;
        double v = va;
        for (int j = 0; j < nv; ++j, v += dv) {
            if (std::fabs(v - vb) < kScalarTol)
                v = vb;
            VectorEnt p;
            if (!CalcPoint(u, v, p))
                continue;
            // The comparison has to be made in view coordinates, because the lowest x of the world
            // need not be the lowest x of the view. The point stored is the transformed one.
            if (!world)
                p = p.Transform(m_viewMatrix, VectorEnt());
            if (minimum ? Coordinate(p, k) < Coordinate(best, k) : Coordinate(p, k) > Coordinate(best, k)) {
                best = p;
                bestUV = UVPoint(u, v);
            }
        }
    }
    out.m_point = best;
    out.m_uv = bestUV;
}

// Two passes, coarse then fine. For u from 0 to 100 the first samples every 10; the second looks
// 0.5 to either side of the result, in steps of 0.1.
void TrelixSurf::FindMinMaxPoint(int axis, MinMax kind) {
    const int k = ClampAxis(axis);
    const bool world = IsInWorldCoordinates();
    SurfacePoint* extremes = kind == MINMAX_MINIMUM ? (world ? m_worldMinPts : m_viewMinPts)
                                                    : (world ? m_worldMaxPts : m_viewMaxPts);
    SurfacePoint& target = extremes[k];
    target.m_surface = this;
    FindMinMaxPoint(k, kind, target, UVPoint(MinU(), MinV()), UVPoint(MaxU(), MaxV()));
    const double du = (MaxU() - MinU()) * kSearchWindowShare, dv = (MaxV() - MinV()) * kSearchWindowShare;
    // Both corners are computed before the second search, which overwrites `target`.
    const UVPoint lo(target.m_uv.u - du, target.m_uv.v - dv), hi(target.m_uv.u + du, target.m_uv.v + dv);
    FindMinMaxPoint(k, kind, target, lo, hi);
}

// The cloud gives a rough position for each extreme, a grid search refines it, and the boundary
// lists then widen the box where they reach further.
void TrelixSurf::CalcBoundingBox() {
    const SurfacePointList cloud = GetPointCloud(false);
    // With an empty cloud the searches cover the whole rectangle; with one point, (du, dv) is zero.
    UVPoint lows[3], highs[3];
    double lowest[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, highest[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    bool sampled = false;
    for (const SurfacePoint& point : cloud) {
        for (int axis = 0; axis < 3; ++axis) {
            const double c = Coordinate(point.m_point, axis);
            if (c < lowest[axis]) {
                lowest[axis] = c;
                lows[axis] = point.m_uv;
                sampled = true;
            }
            if (c > highest[axis]) {
                highest[axis] = c;
                highs[axis] = point.m_uv;
            }
        }
    }
    const double du = m_worldCloud.size() >= 2 ? m_worldCloud[1].m_uv.u - m_worldCloud[0].m_uv.u : 0.0;
    const double dv = m_worldCloud.size() >= 2 ? m_worldCloud[1].m_uv.v - m_worldCloud[0].m_uv.v : 0.0;

    const bool world = IsInWorldCoordinates();
    SurfacePoint* minima = world ? m_worldMinPts : m_viewMinPts;
    SurfacePoint* maxima = world ? m_worldMaxPts : m_viewMaxPts;
    for (int axis = 0; axis < 3; ++axis) {
        // One window serves both searches of an axis, from the lowest sample's parameters to the
        // highest's. `lo` may therefore exceed `hi`; the search then steps backwards through it.
        const UVPoint lo = sampled ? UVPoint(lows[axis].u - du, lows[axis].v - dv) : UVPoint(MinU(), MinV());
        const UVPoint hi =
            sampled ? UVPoint(highs[axis].u + du, highs[axis].v + dv) : UVPoint(MaxU(), MaxV());
        minima[axis].m_surface = this;
        maxima[axis].m_surface = this;
        FindMinMaxPoint(axis, MINMAX_MINIMUM, minima[axis], lo, hi);
        FindMinMaxPoint(axis, MINMAX_MAXIMUM, maxima[axis], lo, hi);
    }
    // Only the coordinate of the axis is replaced. The extreme's other coordinates and its m_uv
    // stay those of the search, so afterwards they need not belong to the same surface point.
    for (const SurfacePointList& list : world ? m_worldBoundaries : m_viewBoundaries) {
        for (int axis = 0; axis < 3; ++axis) {
            const double low = Coordinate(list.MinPt(axis).m_point, axis);
            const double high = Coordinate(list.MaxPt(axis).m_point, axis);
            if (low < Coordinate(minima[axis].m_point, axis))
                Coordinate(minima[axis].m_point, axis) = low;
            if (high > Coordinate(maxima[axis].m_point, axis))
                Coordinate(maxima[axis].m_point, axis) = high;
        }
    }
    // In world coordinates both sets of extremes are the same. In a view only the view set is
    // written, and the world set keeps its earlier values.
    if (world) {
        for (int axis = 0; axis < 3; ++axis) {
            m_viewMinPts[axis] = m_worldMinPts[axis];
            m_viewMaxPts[axis] = m_worldMaxPts[axis];
        }
    }
}
