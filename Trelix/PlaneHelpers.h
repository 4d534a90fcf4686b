// Host planes for callers: read by id, the active planes, find or create a plane for an orientation, and
// hand a plane's axes on as a 3x3 matrix (row i = axis i, the identity standing for no plane) and its origin
// as a VectorEnt.
#pragma once

#include "gte/Matrix.h"
#include "host/Planes.h"
#include "mfc/CString.h"
#include "profile/TrelixApi.h"
#include "profile/VectorEnt.h"

// False when no plane of the host's Plane class has the id; out is then left as it was.
TRELIX_API bool GetPlaneFromId(long id, Plane& out);
TRELIX_API long GetSystemCplaneID();
// Makes the plane the active construction plane; an id the host refuses changes nothing.
TRELIX_API void SetSystemCplane(long id);
// The plane with the matrix's axes: with an empty name any such plane, with a name the first plane of that
// name when its axes match (its origin plays no part). Otherwise a construction plane with the axes, the
// name and the default origin is added. Null when the host adds none.
TRELIX_API const Plane* PlaneFromMatrix(const Matrix33& matrix, const CString name);
TRELIX_API Plane HostSystemWCS();

// The identity for an id that names no plane.
TRELIX_API gte::Matrix<3, 3, double> GetGtePlane(long id);
TRELIX_API gte::Matrix<3, 3, double> GetGtePlane(const Plane& plane);
TRELIX_API gte::Matrix<3, 3, double> SystemWCS();
TRELIX_API gte::Matrix<3, 3, double> SystemCplane();
TRELIX_API gte::Matrix<3, 3, double> SystemTplane();

// Origins of the active planes, in world coordinates.
TRELIX_API VectorEnt WCSOrigin();
TRELIX_API VectorEnt CplaneOrigin();
TRELIX_API VectorEnt TplaneOrigin();
