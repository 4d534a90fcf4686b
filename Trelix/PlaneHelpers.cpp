// The plane manager owns its planes; every Plane or PlanePoint made here is a local copy.
#include "PlaneHelpers.h"

namespace {

HostPlanes& Planes() {
    return Host::Globals::Planes::GetPlanes();
}

// Returns a copy, so changes to the result do not reach the manager's plane.
Plane ActivePlaneOfType(int type) {
    return Planes().GetActivePlane(type, false);
}

PlanePoint ActivePlaneOrigin(int type) {
    const PlanePoint stored = ActivePlaneOfType(type).GetOrigin();
    p_3d converted{0.0, 0.0, 0.0};
    stored.Convert(converted);
    return PlanePoint(P3D(converted));
}

VectorEnt PlanePointToVector(PlanePoint point) {
    const P3D p = point.Point();
    return VectorEnt(p[0], p[1], p[2]);
}

// Takes the base class so that planes not of class Plane can be read as well.
gte::Matrix<3, 3, double> AxesAsRows(const PlaneBase& plane) {
    gte::Matrix<3, 3, double> matrix;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            matrix(i, j) = plane[i][j];
    }
    return matrix;
}

// The cast gives null both for an unknown id and for a plane of another class.
const Plane* PlaneById(long id) {
    return dynamic_cast<const Plane*>(Planes().GetPlanePtrByID(id));
}

const Plane* NamedPlaneWithAxes(const Matrix33& matrix, const CString& name) {
    const Plane* named = PlaneById(Planes().GetIDbyName(name));
    // The plane is compared against its own origin, which leaves the axes to decide.
    if (named && named->MatrixAndOriginAreEqual(matrix, named->GetOrigin(), false))
        return named;
    // A plane of that name added for this matrix by an earlier call, behind an older namesake.
    const Plane* found = dynamic_cast<const Plane*>(Planes().FindView(matrix));
    return found && found->GetName() == name ? found : nullptr;
}

const Plane* AddConstructionPlane(const Matrix33& matrix, const CString& name) {
    Plane plane;
    plane.SetMatrix33(matrix);
    plane.SetType(PLANE_CONSTRUCTION);
    if (!name.IsEmpty())
        plane.SetName(name);
    // The id is read back from the manager because the local plane ends with this function; the
    // pointer returned must be to the manager's own plane. An id of zero or less counts as a
    // refusal.
    const long id = Planes().Add(plane, false).GetID();
    return id > 0 ? PlaneById(id) : nullptr;
}

} // namespace

bool GetPlaneFromId(long id, Plane& out) {
    const Plane* plane = PlaneById(id);
    if (!plane)
        return false;
    out = *plane;
    return true;
}

long GetSystemCplaneID() {
    return ActivePlaneOfType(PLANE_CONSTRUCTION).GetID();
}

void SetSystemCplane(long id) {
    Planes().SetActivePlane(PLANE_CONSTRUCTION, id);
}

// Searches before adding, so repeated calls reuse a plane. If the first plane called A has other
// axes, the first call adds a second A; the next call finds that one through FindView and its
// name. The manager keeps ownership of the result.
const Plane* PlaneFromMatrix(const Matrix33& matrix, const CString name) {
    const Plane* candidate = name.IsEmpty() ? dynamic_cast<const Plane*>(Planes().FindView(matrix))
                                            : NamedPlaneWithAxes(matrix, name);
    return candidate ? candidate : AddConstructionPlane(matrix, name);
}

Plane HostSystemWCS() {
    return ActivePlaneOfType(PLANE_WCS);
}

// Looks up the base pointer without the cast in PlaneById, so an id for which GetPlaneFromId
// returns false can still yield axes here.
gte::Matrix<3, 3, double> GetGtePlane(long id) {
    const PlaneBase* plane = Planes().GetPlanePtrByID(id);
    return plane ? AxesAsRows(*plane) : gte::Matrix<3, 3, double>::Identity();
}

gte::Matrix<3, 3, double> GetGtePlane(const Plane& plane) {
    return AxesAsRows(plane);
}

gte::Matrix<3, 3, double> SystemWCS() {
    // The temporary copy lives until the axes have been copied into the matrix.
    return GetGtePlane(ActivePlaneOfType(PLANE_WCS));
}

gte::Matrix<3, 3, double> SystemCplane() {
    return GetGtePlane(ActivePlaneOfType(PLANE_CONSTRUCTION));
}

gte::Matrix<3, 3, double> SystemTplane() {
    return GetGtePlane(ActivePlaneOfType(PLANE_TOOL));
}

VectorEnt WCSOrigin() {
    // The origin is converted by ActivePlaneOrigin before its three components are taken.
    return PlanePointToVector(ActivePlaneOrigin(PLANE_WCS));
}

VectorEnt CplaneOrigin() {
    return PlanePointToVector(ActivePlaneOrigin(PLANE_CONSTRUCTION));
}

VectorEnt TplaneOrigin() {
    return PlanePointToVector(ActivePlaneOrigin(PLANE_TOOL));
}
