/*
 * Gives the world start and end points of a point, line, arc or spline record, chosen by its type,
 * and refuses other types.
 */
#include "host/HostApp.h"
#include "host/HostCurveSurfGeom.h"

#include "HostState.h"

#include <cmath>

bool curve_endpoints(const ent& record, p_3d& start, p_3d& end) {
    switch (record.type) {
    case P_ID:
        start = end = record.u.pt.pt;
        return true;
    case L_ID:
        start = record.u.li.e1;
        end = record.u.li.e2;
        return true;
    case A_ID: {
        const ArcData& arc = record.u.ar;
        const double finish = arc.sa + arc.sw;
        // Arc data is in the arc's view: with centre (1,0), r 2, sa 0 and sw pi the ends are (3,0)
        // and (-1,0) before the step to world coordinates.
        p_3d first{arc.c.x + arc.r * std::cos(arc.sa), arc.c.y + arc.r * std::sin(arc.sa), arc.c.z};
        p_3d last{arc.c.x + arc.r * std::cos(finish), arc.c.y + arc.r * std::sin(finish), arc.c.z};
        if (!view_to_world(first, arc.view, first) || !view_to_world(last, arc.view, last))
            return false;
        // Assigned only after both conversions worked, so a failed call leaves the caller's points
        // alone.
        start = first;
        end = last;
        return true;
    }
    case S_ID:
    case NB_ID: {
        p_3d first{};
        p_3d last{};
        if (!host::detail::SplinePoint(record, record.u.sp.t0, first) ||
            !host::detail::SplinePoint(record, record.u.sp.t1, last))
            return false;
        start = first;
        end = last;
        return true;
    }
    default:
        return false;
    }
}
