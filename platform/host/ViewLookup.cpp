// Views are numbered from 1 without gaps, so the lookup walks them in order.
#include "host/HostApp.h"

#include "HostState.h"

#include <cmath>

namespace {

// The sign counts: an axis pointing the opposite way does not match.
bool ThirdAxisIs(const matrix_33& axes, const double unit[3]) {
    for (int j = 0; j < 3; ++j) {
        if (std::fabs(axes.m[2][j] - unit[j]) > kMatrixMatch)
            return false;
    }
    return true;
}

// A right-handed frame whose third axis is the unit vector.
Matrix33 FrameAbout(const double unit[3]) {
    // Starting from the world axis least along the vector keeps the two well apart: the squared
    // length left after the projection is at least 2/3, so the division is well conditioned. Ties
    // go to the earlier axis; (0, 0, 1) gives the first axis (1, 0, 0) and the second (0, 1, 0).
    int least = 0;
    for (int i = 1; i < 3; ++i) {
        if (std::fabs(unit[i]) < std::fabs(unit[least]))
            least = i;
    }
    double first[3] = {0.0, 0.0, 0.0};
    first[least] = 1.0;
    const double along = unit[least];
    double length = 0.0;
    for (int i = 0; i < 3; ++i) {
        first[i] -= along * unit[i];
        length += first[i] * first[i];
    }
    length = std::sqrt(length);
    Matrix33 frame;
    for (int i = 0; i < 3; ++i) {
        frame(0, i) = first[i] / length;
        frame(2, i) = unit[i];
    }
    for (int i = 0; i < 3; ++i) {
        const int a = (i + 1) % 3;
        const int b = (i + 2) % 3;
        frame(1, i) = frame(2, a) * frame(0, b) - frame(2, b) * frame(0, a);
    }
    return frame;
}

} // namespace

void find_view_k(const p_3d& direction, short& view, bool create, bool& ok) {
    ok = false;
    if (host::detail::ShouldFail(HostTest::HostCall::FindViewK))
        return;
    const double length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // The negation refuses NaN as well as zero, and isfinite refuses components so large that
    // their squares overflow.
    if (!(length > 0.0) || !std::isfinite(length))
        return;
    const double unit[3] = {direction.x / length, direction.y / length, direction.z / length};
    matrix_33 axes;
    // The first number without a matrix ends the walk, so a gap would hide the views after it.
    for (short number = 1; get_view_matrix(number, axes); ++number) {
        if (ThirdAxisIs(axes, unit)) {
            view = number;
            ok = true;
            return;
        }
    }
    if (!create)
        return;
    HostPlanes& planes = Host::Globals::Planes::GetPlanes();
    Plane plane;
    plane.SetMatrix33(FrameAbout(unit));
    const Plane added = planes.Add(plane, false);
    // Without a positive ID the plane was not added, so view keeps the caller's value.
    if (added.GetID() <= 0)
        return;
    view = added.GetViewNo(planes);
    ok = true;
}
