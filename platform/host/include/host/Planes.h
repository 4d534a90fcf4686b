// The host's plane manager. A plane is an orthonormal frame: three axes (world directions) and an origin,
// with an id and the number of the view that has the same axes. A view is a rotation about the world
// origin; its matrix holds the view's axes as rows.
#pragma once

#include "host/HostApi.h"
#include "host/HostGeometry.h"
#include "mfc/CString.h"

#include <cstdint>
#include <memory>
#include <vector>

enum PlaneType : int {
    PLANE_CONSTRUCTION = 0,
    PLANE_TOOL = 1,
    PLANE_VIEW = 2,
    PLANE_WCS = 3,
};

class HOST_API P3D {
public:
    P3D() = default;
    P3D(double px, double py, double pz) : x(px), y(py), z(pz) {}
    explicit P3D(const p_3d& p) : x(p.x), y(p.y), z(p.z) {}

    // Elements 0, 1 and 2 are x, y and z; other indices read z.
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The host's 3x3 matrix class; identity when default constructed.
class HOST_API Matrix33 {
public:
    Matrix33() = default;
    explicit Matrix33(const matrix_33& m);

    double operator()(int row, int column) const { return m_m.m[row][column]; }
    double& operator()(int row, int column) { return m_m.m[row][column]; }
    const matrix_33& Raw() const { return m_m; }

private:
    matrix_33 m_m{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
};

// A point of a plane, kept in world coordinates.
class HOST_API PlanePoint {
public:
    PlanePoint() = default;
    explicit PlanePoint(const P3D& point) : m_point(point) {}
    virtual ~PlanePoint() = default;
    PlanePoint(const PlanePoint&) = default;
    PlanePoint& operator=(const PlanePoint&) = default;

    const P3D& Point() const { return m_point; }
    // The point in world coordinates.
    void Convert(p_3d& out) const { out = {m_point.x, m_point.y, m_point.z}; }

private:
    P3D m_point;
};

class HOST_API PlaneID {
public:
    PlaneID(long id = 0) : m_id(id) {}
    operator long() const { return m_id; }

private:
    long m_id;
};

class HostPlanes;

class HOST_API PlaneBase {
public:
    PlaneBase() = default;
    virtual ~PlaneBase() = default;
    PlaneBase(const PlaneBase&) = default;
    PlaneBase& operator=(const PlaneBase&) = default;

    // Axis 0, 1 or 2 (the first, second and third axis); other indices read the third.
    const P3D& operator[](int axis) const { return m_axes[ClampAxis(axis)]; }
    P3D& operator[](int axis) { return m_axes[ClampAxis(axis)]; }

    long GetID() const { return m_id; }
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    // The plane's own view number; `planes` is ignored.
    short GetViewNo(const HostPlanes& planes) const;
    Matrix33 GetMatrix33() const;
    void SetMatrix33(const Matrix33& matrix);

protected:
    static int ClampAxis(int axis) { return axis < 0 ? 0 : axis > 2 ? 2 : axis; }

private:
    friend class HostPlanes;

    std::int32_t m_type = PLANE_CONSTRUCTION; // 8
    std::int16_t m_viewNo = 0;                // 12
    unsigned char m_hostData[46];
    std::int32_t m_id = 0;                                               // 60
    P3D m_axes[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}; // 64
};

class HOST_API Plane : public PlaneBase {
public:
    Plane() = default;
    ~Plane() override = default;
    Plane(const Plane&) = default;
    Plane& operator=(const Plane&) = default;

    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    const PlanePoint& GetOrigin() const { return m_origin; }
    void SetOrigin(const PlanePoint& origin) { m_origin = origin; }
    // True when the plane's axes equal the matrix and its origin the point, each element within
    // kMatrixMatch. `hostOption` is ignored.
    bool MatrixAndOriginAreEqual(const Matrix33& matrix, const PlanePoint& origin, bool hostOption) const;

private:
    CString m_name; // 136
    unsigned char m_hostData[120];
    PlanePoint m_origin; // 288
};

// Byte positions of the plane's id and origin, which callers may read directly.
constexpr std::size_t kPlaneIdOffset = 60;
constexpr std::size_t kPlaneOriginOffset = 288;

class HOST_API HostPlanes {
public:
    HostPlanes();

    // The plane with that id, or null. The pointer stays valid while the manager keeps the plane.
    const PlaneBase* GetPlanePtrByID(PlaneID id) const;
    // A plane whose axes equal the matrix (each element within kMatrixMatch), or null.
    const PlaneBase* FindView(const Matrix33& matrix) const;
    // The id of the first plane with that name, 0 when there is none.
    PlaneID GetIDbyName(const CString& name) const;
    // Adds a copy of the plane with a new id and a new view; makes it the active construction plane when
    // `activate` is set. Returns the added plane; a failed add adds nothing and returns a plane of id 0.
    Plane Add(const Plane& plane, bool activate);

    // A copy of the active plane of the type (construction plane for an unknown type). `refresh` is
    // ignored.
    Plane GetActivePlane(int type, bool refresh) const;
    short GetActiveViewNo(int type) const;
    // Makes the plane the active one of the type; false when the plane or the type does not exist.
    bool SetActivePlane(int type, PlaneID id);

    // The axes of the view, as rows; false when no plane has that view.
    bool ViewMatrix(short view, matrix_33& matrix) const;
    // Stand-in's own: back to the standard views (ids and views 1 to 7: top, front, back, bottom, right,
    // left, isometric), all active planes the top plane.
    void Reset();

private:
    const Plane* FindById(long id) const;
    const Plane& Insert(const Plane& plane);

    std::vector<std::unique_ptr<Plane>> m_planes;
    long m_activeIds[4] = {1, 1, 1, 1};
    long m_nextId = 1;
    short m_nextView = 1;
};

// Element tolerance under which FindView takes a plane's axes for the matrix.
constexpr double kMatrixMatch = 1e-9;

namespace Host::Globals::Planes {
HOST_API HostPlanes& GetPlanes();
} // namespace Host::Globals::Planes
