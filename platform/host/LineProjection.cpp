/*
 * Projects a 2D point onto an infinite line by dot product, so t may fall outside 0..1; a line
 * shorter than tol changes nothing but ok.
 */
#include "host/HostCoreBase.h"
#include "host/SysTypes.h"

#include <cmath>

void proj_pt_ln(const p_2d& point, const l_2d& line, p_2d& foot, double& t, bool& ok) {
    ok = false;
    const double dx = line.e2.x - line.e1.x;
    const double dy = line.e2.y - line.e1.y;
    if (!(std::hypot(dx, dy) >= tol))
        return;
    t = ((point.x - line.e1.x) * dx + (point.y - line.e1.y) * dy) / (dx * dx + dy * dy);
    foot = {line.e1.x + t * dx, line.e1.y + t * dy};
    ok = true;
}
