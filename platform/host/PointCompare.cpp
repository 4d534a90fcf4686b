/*
 * Treats two points as equal when their 3D distance is at most the tolerance, the limit included.
 */
#include "host/HostMachineDef.h"

#include <cmath>

bool p3Equal(const HostPoint& a, const HostPoint& b, double tolerance) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z) <= tolerance;
}
