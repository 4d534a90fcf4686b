// HostCurveSurfGeom: curve evaluation.
#pragma once

#include "host/Entity.h"
#include "host/HostApi.h"
#include "host/HostGeometry.h"

// Start and end of a point, line or arc entity, in world coordinates; false for other types.
HOST_API bool curve_endpoints(const ent& record, p_3d& start, p_3d& end);
