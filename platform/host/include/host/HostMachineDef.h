// HostMachineDef: point comparison.
#pragma once

#include "host/HostApi.h"
#include "host/HostGeometry.h"

// True when the points are no farther apart than the tolerance.
HOST_API bool p3Equal(const HostPoint& a, const HostPoint& b, double tolerance);
