/*
 * Holds a table of planes, starting from seven standard views, and looks them up by id, name, axes
 * or view number. Reset fills the table through Insert, which hands out ids and view numbers in
 * sequence; Add goes the same way. The active plane of each type is stored as an id and looked up
 * on each query, so queries return a copy of the plane as it stands then. GetPlanes gives the one
 * shared table.
 */
#include "host/Planes.h"

#include "HostState.h"

#include <cmath>

namespace {

struct StandardView {
    const wchar_t* name;
    matrix_33 axes;
};

// These must stay above the table: variables in one file are initialised from top to bottom, and
// the Isometric rows read them.
const double kHalfRoot2 = std::sqrt(0.5);
const double kRoot6 = std::sqrt(6.0);
const double kRoot3 = std::sqrt(3.0);

// The rows are the x, y and z axes of the view, with z the cross product of x and y: for Front,
// (1,0,0) x (0,0,1) = (0,-1,0). The order matters, since Reset numbers the views from 1 and makes
// the first one active.
const StandardView kStandardViews[] = {
    {L"Top", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {L"Front", {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}},
    {L"Back", {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}}},
    {L"Bottom", {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
    {L"Right", {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}},
    {L"Left", {{{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}}},
    {L"Isometric",
     {{{kHalfRoot2, kHalfRoot2, 0},
       {-1 / kRoot6, 1 / kRoot6, 2 / kRoot6},
       {1 / kRoot3, -1 / kRoot3, 1 / kRoot3}}}},
};

// Compares element by element, so each of the nine may differ by up to kMatrixMatch.
bool AxesEqual(const PlaneBase& plane, const Matrix33& matrix) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (std::fabs(plane[i][j] - matrix(i, j)) > kMatrixMatch)
                return false;
        }
    }
    return true;
}

// Guards the index into m_activeIds; it relies on the plane types being consecutive numbers.
bool ValidType(int type) {
    return type >= PLANE_CONSTRUCTION && type <= PLANE_WCS;
}

} // namespace

Matrix33::Matrix33(const matrix_33& m) : m_m(m) {}

short PlaneBase::GetViewNo(const HostPlanes&) const {
    return m_viewNo;
}

Matrix33 PlaneBase::GetMatrix33() const {
    Matrix33 matrix;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            matrix(i, j) = m_axes[i][j];
    }
    return matrix;
}

void PlaneBase::SetMatrix33(const Matrix33& matrix) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m_axes[i][j] = matrix(i, j);
    }
}

// The origins are compared per coordinate, not by distance; the last parameter has no effect.
bool Plane::MatrixAndOriginAreEqual(const Matrix33& matrix, const PlanePoint& origin, bool) const {
    const P3D& own = m_origin.Point();
    const P3D& other = origin.Point();
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(own[i] - other[i]) > kMatrixMatch)
            return false;
    }
    return AxesEqual(*this, matrix);
}

HostPlanes::HostPlanes() {
    Reset();
}

// Both counters restart before the inserts, so Top gets id 1 again and the active ids set below
// refer to it. Clearing destroys the planes, so pointers from FindById or FindView must not be
// kept across a reset.
void HostPlanes::Reset() {
    m_planes.clear();
    m_nextId = 1;
    m_nextView = 1;
    for (const auto& view : kStandardViews) {
        Plane plane;
        plane.SetName(view.name);
        plane.SetMatrix33(Matrix33(view.axes));
        Insert(plane);
    }
    for (auto& id : m_activeIds)
        id = 1;
}

const Plane* HostPlanes::FindById(long id) const {
    for (const auto& plane : m_planes) {
        if (plane->m_id == id)
            return plane.get();
    }
    return nullptr;
}

const PlaneBase* HostPlanes::GetPlanePtrByID(PlaneID id) const {
    return FindById(id);
}

// Origins are ignored and the first match wins, so of two planes with equal axes the one added
// earlier is returned.
const PlaneBase* HostPlanes::FindView(const Matrix33& matrix) const {
    for (const auto& plane : m_planes) {
        if (AxesEqual(*plane, matrix))
            return plane.get();
    }
    return nullptr;
}

// Ids start at 1, which leaves 0 free to mean that no plane has this name.
PlaneID HostPlanes::GetIDbyName(const CString& name) const {
    for (const auto& plane : m_planes) {
        if (plane->GetName() == name)
            return plane->m_id;
    }
    return 0;
}

// The id and view number of the plane passed in are overwritten. Each plane has its own heap
// allocation, so the returned reference stays good when the table grows.
const Plane& HostPlanes::Insert(const Plane& plane) {
    auto added = std::make_unique<Plane>(plane);
    added->m_id = static_cast<std::int32_t>(m_nextId++);
    added->m_viewNo = m_nextView++;
    m_planes.push_back(std::move(added));
    return *m_planes.back();
}

// Activation covers the construction plane alone; the other types keep theirs. A scripted failure
// returns a default Plane and adds nothing.
Plane HostPlanes::Add(const Plane& plane, bool activate) {
    if (host::detail::ShouldFail(HostTest::HostCall::HostPlanesAdd))
        return Plane();
    const Plane& added = Insert(plane);
    if (activate)
        m_activeIds[PLANE_CONSTRUCTION] = added.m_id;
    return added;
}

// An unknown type falls back to the construction plane, whereas SetActivePlane refuses it.
Plane HostPlanes::GetActivePlane(int type, bool) const {
    const Plane* plane = FindById(m_activeIds[ValidType(type) ? type : PLANE_CONSTRUCTION]);
    return plane ? *plane : Plane();
}

short HostPlanes::GetActiveViewNo(int type) const {
    return GetActivePlane(type, false).GetViewNo(*this);
}

bool HostPlanes::SetActivePlane(int type, PlaneID id) {
    if (!ValidType(type) || !FindById(id))
        return false;
    m_activeIds[type] = id;
    return true;
}

bool HostPlanes::ViewMatrix(short view, matrix_33& matrix) const {
    for (const auto& plane : m_planes) {
        if (plane->m_viewNo == view) {
            matrix = plane->GetMatrix33().Raw();
            return true;
        }
    }
    return false;
}

HostPlanes& Host::Globals::Planes::GetPlanes() {
    static HostPlanes planes;
    return planes;
}
