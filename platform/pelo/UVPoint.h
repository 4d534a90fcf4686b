// A point of a surface's parameter plane.
#pragma once

#include "pelo/PeloApi.h"

class PELO_API UVPoint {
public:
    UVPoint() = default;
    UVPoint(double pu, double pv) : u(pu), v(pv) {}
    virtual ~UVPoint() = default;
    UVPoint(const UVPoint&) = default;
    UVPoint& operator=(const UVPoint&) = default;

    double u = 0.0;
    double v = 0.0;
};
