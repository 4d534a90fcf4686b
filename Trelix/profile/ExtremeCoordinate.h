// The extremes of one coordinate over a list of points, from which the curved entities take their
// bounds: the smallest from the largest finite double, the largest from its negative, each replaced
// only by a strictly smaller (larger) value.
#pragma once

#include "profile/PointList.h"
#include "profile/VectorEnt.h"

#include <limits>

inline double SmallestCoordinate(const PointList& list, double VectorEnt::*coordinate) {
    double result = std::numeric_limits<double>::max();
    for (const VectorEnt& p : list.m_points) {
        if (p.*coordinate < result) {
            result = p.*coordinate;
        }
    }
    return result;
}

inline double LargestCoordinate(const PointList& list, double VectorEnt::*coordinate) {
    double result = std::numeric_limits<double>::lowest();
    for (const VectorEnt& p : list.m_points) {
        if (p.*coordinate > result) {
            result = p.*coordinate;
        }
    }
    return result;
}
