// A view's matrix holds its axes as rows: view coordinates are the components along the axes, so
// world_to_view applies the matrix and view_to_world its transpose.
#include "host/HostApp.h"

namespace {

bool Rotate(const p_3d& in, ViewNo view, bool intoView, p_3d& out) {
    matrix_33 m;
    if (!get_view_matrix(view.num, m))
        return false;
    const double p[3] = {in.x, in.y, in.z};
    double r[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = intoView ? m.m[i][0] * p[0] + m.m[i][1] * p[1] + m.m[i][2] * p[2]
                        : m.m[0][i] * p[0] + m.m[1][i] * p[1] + m.m[2][i] * p[2];
    }
    out = {r[0], r[1], r[2]};
    return true;
}

bool RotatePoint(const HostPoint& in, ViewNo view, bool intoView, HostPoint& out) {
    p_3d p = in;
    if (!Rotate(p, view, intoView, p))
        return false;
    out = p;
    return true;
}

} // namespace

bool get_view_matrix(short view, matrix_33& matrix) {
    return Host::Globals::Planes::GetPlanes().ViewMatrix(view, matrix);
}

bool world_to_view(const p_3d& in, ViewNo view, p_3d& out) {
    return Rotate(in, view, true, out);
}

bool view_to_world(const p_3d& in, ViewNo view, p_3d& out) {
    return Rotate(in, view, false, out);
}

bool world_to_view(const HostPoint& in, ViewNo view, HostPoint& out) {
    return RotatePoint(in, view, true, out);
}

bool view_to_world(const HostPoint& in, ViewNo view, HostPoint& out) {
    return RotatePoint(in, view, false, out);
}
