// HostCurveSurfGeom: curve evaluation.
#pragma once

#include "host/Entity.h"
#include "host/HostApi.h"
#include "host/HostGeometry.h"

// Start and end of a point, line or arc entity, in world coordinates; false for other types.
HOST_API bool curve_endpoints(const ent& record, p_3d& start, p_3d& end);

// Surface evaluation at (u, v): order 0 writes the position to results[0], order 1 also the derivatives
// along u and along v to results[1] and results[2]. Returns 0 for success; non-zero for another order, a
// parameter outside the surface's rectangle (or NaN), or surface data the stand-in cannot evaluate (see
// SurfaceTestControl.h for the surfaces it knows). The two flags are ignored.
HOST_API int eval_surf(const surf_type& surface, int order, double u, double v, p_3d* results, bool hostFlag1,
                       bool hostFlag2);
// Projects the point onto the surface by Newton steps from the start parameters (clamped into the
// rectangle): view -1 finds the closest surface point, a view above 0 the surface point on the line through
// the point along that view's third axis. False (uv and projected unchanged) for another view, when an
// iterate leaves the rectangle, when 64 steps do not converge, or on NaN. `kernelFlag` is ignored.
HOST_API bool project_pt_onto_surf(surf_type& surface, short view, bool kernelFlag, const p_3d& point,
                                   const p_2d& startUV, p_2d& uv, p_3d& projected);
