// The bounds of the curved entities (arcs and ellipses): the extreme of one coordinate over the points of
// the curve's CalcExtremePts, the smallest from the largest finite double, the largest from its negative,
// each replaced only by a strictly smaller (larger) value.
#pragma once

#include "profile/PointList.h"
#include "profile/VectorEnt.h"

#include <functional>
#include <limits>

template <class Curve, class Beyond>
double ExtremeCoordinate(const Curve& curve, double VectorEnt::*coordinate, double from, Beyond beyond) {
    PointList extremes;
    curve.CalcExtremePts(extremes);
    double result = from;
    for (const VectorEnt& p : extremes.m_points) {
        if (beyond(p.*coordinate, result)) {
            result = p.*coordinate;
        }
    }
    return result;
}

template <class Curve> double SmallestCoordinate(const Curve& curve, double VectorEnt::*coordinate) {
    return ExtremeCoordinate(curve, coordinate, std::numeric_limits<double>::max(), std::less<>());
}

template <class Curve> double LargestCoordinate(const Curve& curve, double VectorEnt::*coordinate) {
    return ExtremeCoordinate(curve, coordinate, std::numeric_limits<double>::lowest(), std::greater<>());
}
