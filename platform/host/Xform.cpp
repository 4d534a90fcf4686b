// Copy-transforms. Points and lines are in world coordinates and map directly; an arc is mapped in the
// coordinates of its view, where its plane must stay parallel to the view's and its circle a circle.
#include "host/HostApp.h"
#include "host/HostCore.h"

#include "HostState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Selection bit that marks the copies that xform_store_ent makes.
constexpr int kCopyBit = 14;
// Relative tolerance of the tests that keep an arc an arc of its view.
constexpr double kSimilarityTolerance = 1e-9;

struct XformState {
    HostTest::XformSetup setup{};
};

XformState& TheState() {
    static XformState state;
    return state;
}

using Matrix = double[3][3];

p_3d Apply(const xform_record& t, const p_3d& p) {
    const double* m = t.matrix;
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + t.offset[0],
            m[3] * p.x + m[4] * p.y + m[5] * p.z + t.offset[1],
            m[6] * p.x + m[7] * p.y + m[8] * p.z + t.offset[2]};
}

// The transform in the coordinates of a view with matrix v (axes as rows): v * m * transpose(v), v * offset.
xform_record InView(const xform_record& t, const matrix_33& v) {
    Matrix mv{}; // m * transpose(v)
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                mv[i][j] += t.matrix[3 * i + k] * v.m[j][k];
    xform_record r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r.matrix[3 * i + j] += v.m[i][k] * mv[k][j];
        for (int k = 0; k < 3; ++k)
            r.offset[i] += v.m[i][k] * t.offset[k];
    }
    return r;
}

bool TransformArc(const xform_record& t, ArcData& arc) {
    matrix_33 view;
    if (!get_view_matrix(arc.view, view))
        return false;
    const xform_record a = InView(t, view);
    const double* m = a.matrix;
    // Images of the view's x and y axes: they must stay in the view's plane, perpendicular and equally long.
    const double xx = m[0], xy = m[3], xz = m[6];
    const double yx = m[1], yy = m[4], yz = m[7];
    const double scaleSq = std::max(xx * xx + xy * xy + xz * xz, yx * yx + yy * yy + yz * yz);
    const double eps = kSimilarityTolerance * scaleSq;
    if (!(scaleSq > 0.0) || std::abs(xz) * std::abs(xz) > eps || std::abs(yz) * std::abs(yz) > eps ||
        std::abs(xx * yx + xy * yy) > eps || std::abs(xx * xx + xy * xy - (yx * yx + yy * yy)) > eps)
        return false;
    const double startX = xx * std::cos(arc.sa) + yx * std::sin(arc.sa);
    const double startY = xy * std::cos(arc.sa) + yy * std::sin(arc.sa);
    double start = std::atan2(startY, startX);
    if (start < 0.0)
        start += 2.0 * std::numbers::pi;
    arc.c = Apply(a, arc.c);
    arc.r *= std::sqrt(xx * xx + xy * xy);
    arc.sa = start;
    if (xx * yy - xy * yx < 0.0) // a mirror turns the sweep round
        arc.sw = -arc.sw;
    return true;
}

bool Transform(const xform_record& t, ent& record) {
    switch (record.type) {
    case P_ID:
        record.u.pt.pt = Apply(t, record.u.pt.pt);
        return true;
    case L_ID:
        record.u.li.e1 = Apply(t, record.u.li.e1);
        record.u.li.e2 = Apply(t, record.u.li.e2);
        return true;
    case A_ID:
        return TransformArc(t, record.u.ar);
    default:
        return false;
    }
}

} // namespace

void xform_setup(const xform_record& transform, xform_type type) {
    auto& setup = TheState().setup;
    ++setup.calls;
    setup.transform = transform;
    setup.type = type;
}

void xform_store_ent(ent& record, bool& ok, DB_LIST_ENT** node, bool) {
    ok = false;
    const auto& setup = TheState().setup;
    if (host::detail::ShouldFail(HostTest::HostCall::XformStoreEnt) || setup.calls == 0)
        return;
    ent copy = record;
    if (!Transform(setup.transform, copy))
        return;
    sel_bit_turn_on(copy, kCopyBit);
    DB_LIST_ENT* stored = host::detail::InsertEntity(copy);
    if (node)
        *node = stored;
    record = copy;
    ok = true;
}

void host::detail::ResetXform() {
    TheState() = {};
}

HostTest::XformSetup HostTest::LastXformSetup() {
    return TheState().setup;
}
