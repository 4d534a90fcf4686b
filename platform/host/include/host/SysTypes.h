// SysTypes: the unit system and the host's basic geometry values.
#pragma once

#include "host/HostApi.h"
#include "host/HostGeometry.h"

// True when the current part is metric, false when it is in inches.
HOST_API bool IsMetric();

// The foot of the perpendicular from the point to the infinite line and its parameter along the line (0 at
// the start, 1 at the end, unbounded). ok false (outputs untouched) for a line shorter than the host's tol.
HOST_API void proj_pt_ln(const p_2d& point, const l_2d& line, p_2d& foot, double& t, bool& ok);
