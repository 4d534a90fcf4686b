// The stand-in's surface kernel: evaluation and projection on the analytic shapes, and the builders and
// records of its test control.
#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/HostCurveSurfGeom.h"
#include "host/SurfaceTestControl.h"

#include "HostState.h"
#include "SurfaceShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using host::detail::Dot;
using host::detail::operator-;

// Upper bound on the iterations; a projection that has not converged by then fails.
constexpr int kNewtonSteps = 64;
// A step below this share of the rectangle's size ends the iteration.
constexpr double kConvergedShare = 1e-13;
// No single step crosses more than this share of the rectangle.
constexpr double kLargestStepShare = 0.5;
// How far, as a share of the rectangle, an iterate may stray outside it (rounding) before it counts as off.
constexpr double kOffShare = 1e-9;

// Owns the trim arrays that stored surface records refer to by raw pointer, so they must outlive
// any use of those records' trim data. The projections are a log of the calls to
// project_pt_onto_surf, in call order.
struct SurfaceState {
    std::vector<std::unique_ptr<double[]>> trimArrays;
    std::vector<HostTest::SurfaceProjection> projections;
};

SurfaceState& State() {
    static SurfaceState state;
    return state;
}

// A change of the surface parameters u and v, not a distance in space.
struct NewtonStep {
    double du;
    double dv;
};

// Solves [a b; c d] (du, dv) = -(g0, g1); empty when singular.
std::optional<NewtonStep> Solve(double a, double b, double c, double d, double g0, double g1) {
    // Cramer's rule. With a = 2, d = 4, b = c = 0 and g = (2, 4), det is 8 and the step is (-1,
    // -1).
    const double det = a * d - b * c;
    // Written as a negated comparison so that a NaN determinant counts as singular too. A nearly
    // singular system passes and may give a huge step, which the projection loop shortens.
    if (!(std::fabs(det) > 0.0))
        return std::nullopt;
    return NewtonStep{-(d * g0 - b * g1) / det, -(a * g1 - c * g0) / det};
}

// Closest point: Newton on the squared distance, Gauss-Newton where its Hessian is not positive.
std::optional<NewtonStep> ClosestStep(const host::detail::SurfaceJet& jet, const p_3d& target) {
    const p_3d r = jet.p - target;
    // Half the gradient of the squared distance; both parts vanish where the offset is
    // perpendicular to the two tangents, which is the condition for a closest point.
    const double g0 = Dot(jet.pu, r), g1 = Dot(jet.pv, r);
    const double uu = Dot(jet.pu, jet.pu), uv = Dot(jet.pu, jet.pv), vv = Dot(jet.pv, jet.pv);
    const double h00 = uu + Dot(jet.puu, r), h01 = uv + Dot(jet.puv, r), h11 = vv + Dot(jet.pvv, r);
    // Both leading minors positive means the Hessian is positive definite and the step leads
    // downhill. Otherwise full Newton could run to a saddle or a maximum. With uu = 1 and Dot(puu,
    // r) = -3, h00 is -2 and the plain tangent products below are used instead.
    if (h00 > 0.0 && h00 * h11 - h01 * h01 > 0.0)
        return Solve(h00, h01, h01, h11, g0, g1);
    return Solve(uu, uv, uv, vv, g0, g1);
}

// Along a direction: the surface point whose offset from the target has no part along the view's first
// and second axes.
std::optional<NewtonStep> AlongStep(const host::detail::SurfaceJet& jet, const p_3d& target, const p_3d& a,
                                    const p_3d& b) {
    // Linearises the two offsets along a and b and solves for both becoming zero, so second
    // derivatives are not needed. The system is singular where the surface is seen edge-on, since
    // its tangents then span less than two directions across the view.
    const p_3d r = jet.p - target;
    return Solve(Dot(a, jet.pu), Dot(a, jet.pv), Dot(b, jet.pu), Dot(b, jet.pv), Dot(a, r), Dot(b, r));
}

// The slack is in parameter units, so callers scale it by the span. A NaN x is not within
// anything.
bool Within(double x, double lo, double hi, double slack) {
    return x >= lo - slack && x <= hi + slack;
}

} // namespace

// Returns 0 on success, 1 for a scripted failure, 2 for a bad order or null results, and 3 where
// the shape has no value. results needs room for one point at order 0 and three at order 1, and is
// left untouched on failure.
int eval_surf(const surf_type& surface, int order, double u, double v, p_3d* results, bool, bool) {
    if (host::detail::ShouldFail(HostTest::HostCall::EvalSurf))
        return 1;
    if ((order != 0 && order != 1) || !results)
        return 2;
    const auto jet = host::detail::EvaluateShape(surface, u, v);
    if (!jet)
        return 3;
    results[0] = jet->p;
    if (order == 1) {
        results[1] = jet->pu;
        results[2] = jet->pv;
    }
    return 0;
}

bool project_pt_onto_surf(surf_type& surface, short view, bool kernelFlag, const p_3d& point,
                          const p_2d& startUV, p_2d& uv, p_3d& projected) {
    // Logged before anything can fail, so refused and scripted-to-fail calls appear in
    // SurfaceProjections() as well.
    State().projections.push_back({host::detail::ReadTag(surface), view, kernelFlag, startUV});
    if (host::detail::ShouldFail(HostTest::HostCall::ProjectPtOntoSurf))
        return false;
    matrix_33 axes{};
    // View -1 asks for the closest point and needs no matrix; a positive view projects along the
    // direction perpendicular to the first two rows of its matrix. Other values fail.
    if (view != -1 && (view <= 0 || !get_view_matrix(view, axes)))
        return false;
    const p_3d a{axes.m[0][0], axes.m[0][1], axes.m[0][2]};
    const p_3d b{axes.m[1][0], axes.m[1][1], axes.m[1][2]};

    // The bounds may be stored in descending order, while std::clamp requires low before high.
    const double loU = std::min(surface.min_u, surface.max_u), hiU = std::max(surface.min_u, surface.max_u);
    const double loV = std::min(surface.min_v, surface.max_v), hiV = std::max(surface.min_v, surface.max_v);
    // The span is at least 1, which avoids dividing by zero for a degenerate rectangle. For one
    // only 0.1 wide, the shares are therefore measured against 1.
    const double spanU = std::max(hiU - loU, 1.0), spanV = std::max(hiV - loV, 1.0);
    double u = std::clamp(startUV.x, loU, hiU);
    double v = std::clamp(startUV.y, loV, hiV);
    // std::clamp hands a NaN through, because its comparisons are false, so the test has to follow
    // the clamping.
    if (std::isnan(u) || std::isnan(v))
        return false;
    for (int step = 0; step < kNewtonSteps; ++step) {
        const auto jet = host::detail::EvaluateShape(surface, u, v);
        if (!jet)
            return false;
        auto next = view == -1 ? ClosestStep(*jet, point) : AlongStep(*jet, point, a, b);
        if (!next || std::isnan(next->du) || std::isnan(next->dv))
            return false;
        const double share = std::max(std::fabs(next->du) / spanU, std::fabs(next->dv) / spanV);
        // Returns the parameters just evaluated without adding the last tiny step, so uv and
        // projected belong to the same point. This is the one place where the outputs are written.
        if (share <= kConvergedShare) {
            uv = {u, v};
            projected = jet->p;
            return true;
        }
        // Both parts shrink by the same factor, which keeps the direction. On a u span of 10, du =
        // 20 with dv = 0 has share 2, is scaled by 0.25 and becomes 5.
        if (share > kLargestStepShare) {
            next->du *= kLargestStepShare / share;
            next->dv *= kLargestStepShare / share;
        }
        u += next->du;
        v += next->dv;
        // Must come before the clamping, which would otherwise pull a point lying off the surface
        // onto its edge and hide the miss.
        if (!Within(u, loU, hiU, kOffShare * spanU) || !Within(v, loV, hiV, kOffShare * spanV))
            return false;
        // Removes the rounding slack just allowed, because EvaluateShape gives nothing outside the
        // rectangle.
        u = std::clamp(u, loU, hiU);
        v = std::clamp(v, loV, hiV);
    }
    return false;
}

namespace {

// Starts from zeroed data, so the trim fields stay empty unless StoreTrimmedSurface fills them in.
surf_type SurfaceData(const HostTest::SurfaceSetup& setup) {
    surf_type surface{};
    surface.min_u = setup.minU;
    surface.max_u = setup.maxU;
    surface.min_v = setup.minV;
    surface.max_v = setup.maxV;
    surface.flags = setup.flags;
    surface.flatness1 = setup.flatness1;
    surface.flatness2 = setup.flatness2;
    host::detail::WriteShape(surface,
                             {setup.shape, {setup.origin, setup.xAxis, setup.yAxis, setup.parameter}});
    host::detail::WriteTag(surface, setup.tag);
    return surface;
}

// InsertEntity updates the record in place, so the returned copy carries the new identity;
// StoreTrimmedSurface takes the base's eptr from it.
ent StoreSurfaceData(const surf_type& surface, const HostTest::SurfaceSetup& setup) {
    ent record{};
    record.type = SURF_ID;
    record.color = setup.color;
    record.level = setup.level;
    record.u.sf = surface;
    host::detail::InsertEntity(record);
    return record;
}

} // namespace

ent HostTest::StoreSurface(const SurfaceSetup& setup) {
    return StoreSurfaceData(SurfaceData(setup), setup);
}

// Stores two entities, the untrimmed base and then the trimmed surface that refers to it, and
// returns the second. The trim array holds the pairs of each loop in turn, followed by one
// directory slot per loop. Loops of 4 and 3 pairs need 16 doubles: pairs in 0 to 13, directory
// entries in 14 and 15.
ent HostTest::StoreTrimmedSurface(const SurfaceSetup& base, const std::vector<TrimLoop>& loops,
                                  bool outerTrimmed, std::int32_t trimmedTag) {
    const ent baseRecord = StoreSurface(base);
    std::size_t pairCount = 0;
    for (const auto& loop : loops)
        pairCount += loop.pairs.size();
    auto trim = std::make_unique<double[]>(2 * pairCount + loops.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        // The first value is the index of the loop's first pair, counted across loops: 0 and 4 for
        // loops of 4 and 3. The second is the pair count less one, here 3 and 2, which extraPairs
        // shifts away from the real count and extraBits adds flags to.
        const trim_loop_dir entry{
            static_cast<std::int32_t>(next),
            (static_cast<std::int32_t>(loops[i].pairs.size()) - 1 + loops[i].extraPairs) |
                loops[i].extraBits};
        // Copies the entry's bytes into the slot; an assignment would convert to a floating-point
        // value instead.
        std::memcpy(&trim[2 * pairCount + i], &entry, sizeof entry);
        for (const p_2d& pair : loops[i].pairs) {
            trim[2 * next] = pair.x;
            trim[2 * next + 1] = pair.y;
            ++next;
        }
    }
    surf_type surface = SurfaceData(base);
    surface.kind = SURF_KIND_TRIMMED;
    surface.outer_trimmed = outerTrimmed ? 1 : 0;
    surface.base_eptr = baseRecord.eptr;
    // Counted in pairs, like the loop starts, so the directory begins at double 2 * loop_dir.
    surface.loop_dir = static_cast<std::int32_t>(pairCount);
    surface.trim = trim.get();
    surface.num_loops = static_cast<std::int32_t>(loops.size());
    // Replaces the tag copied from the base, so that logged projections can tell the two surfaces
    // apart.
    host::detail::WriteTag(surface, trimmedTag);
    // Moving the unique_ptr leaves the array at its address, so the pointer already placed in
    // surface.trim stays valid.
    State().trimArrays.push_back(std::move(trim));
    return StoreSurfaceData(surface, base);
}

// Returns a copy, which later projections or a reset do not change.
std::vector<HostTest::SurfaceProjection> HostTest::SurfaceProjections() {
    return State().projections;
}

// Frees the trim arrays along with the log, so trim pointers in records stored earlier must not be
// followed afterwards.
void host::detail::ResetSurfaces() {
    State() = {};
}
