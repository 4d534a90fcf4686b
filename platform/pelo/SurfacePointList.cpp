/*
 * Links the points of a list to it and finds its extremes per axis. Both work on the current
 * points, so call them again after the points change.
 */
#include "pelo/SurfacePointList.h"

#include <cfloat>

void SurfacePointList::SetPointListInPoints() {
    for (auto& point : m_points)
        point.m_pointList = this;
}

void SurfacePointList::FindMinMaxPts() {
    for (int axis = 0; axis < 3; ++axis) {
        // Starting afresh keeps extremes of an earlier call from surviving.
        m_minPts[axis] = SurfacePoint(m_surface);
        m_maxPts[axis] = SurfacePoint(m_surface);
        m_minPts[axis].m_point = {DBL_MAX, DBL_MAX, DBL_MAX};
        m_maxPts[axis].m_point = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        const auto coordinate = [axis](const SurfacePoint& p) {
            return axis == 0 ? p.m_point.x : axis == 1 ? p.m_point.y : p.m_point.z;
        };
        for (const auto& point : m_points) {
            // The strict comparison keeps the first of equal points and passes over a NaN
            // coordinate.
            if (coordinate(point) < coordinate(m_minPts[axis]))
                m_minPts[axis] = point;
            if (coordinate(point) > coordinate(m_maxPts[axis]))
                m_maxPts[axis] = point;
        }
    }
}
