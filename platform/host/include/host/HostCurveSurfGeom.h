// HostCurveSurfGeom: curve evaluation.
#pragma once

#include "host/Entity.h"
#include "host/HostApi.h"
#include "host/HostGeometry.h"

// Start and end of a point, line, arc or spline (S_ID, NB_ID) entity, in world coordinates; false for other
// types and for a spline record that is not well formed.
HOST_API bool curve_endpoints(const ent& record, p_3d& start, p_3d& end);

// The world point at parameter t: a line's and an arc's run from 0 (start) to 1 (end), a spline's over its
// stored range, to which t is clamped. False for other types and malformed splines.
HOST_API bool pt_on_ent_from_t(p_3d& point, double t, const ent& record);
// Length of a point (0), line, arc or spline; splines by Gauss-Legendre quadrature, to about 1e-12
// relative. False for other types and malformed splines.
HOST_API bool length_ent(const ent& record, double& length);
// The foot of the point on a spline, found by Newton's method from the parameter guess (clamped to the
// range): ok false when it does not settle within 50 steps or the curve has no tangent there. `mode` and
// `hostOption` are ignored. The parameter comes back in t, the foot in projected.
HOST_API void proj_pt_on_ent(const ent& record, const p_3d& point, int mode, double guess, p_3d& projected,
                             double& t, bool& ok, bool hostOption);
// Fills the record (zeroed first) with an unstored NB_ID spline that traces the elliptical arc running
// counter-clockwise from the polar angle `start` to the polar angle `end` (radians, in the ellipse's own
// frame: the world turned by `angle` about the centre), exactly, as rational quadratic pieces over [0, 1];
// equal angles give the whole ellipse. The ellipse lies in the world plane z = centre.z. False (record
// untouched) for radii that are not positive or values that are not finite.
HOST_API bool calc_ellipse(double majorRadius, double minorRadius, double start, double end, double angle,
                           const p_3d& centre, ent& record);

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
