// Internal: the analytic shapes behind the stand-in's surface entities (SurfaceTestControl.h), read from
// and written to the free bytes of the surface data.
#pragma once

#include "host/Entity.h"
#include "host/SurfaceTestControl.h"

#include <cstdint>
#include <optional>

namespace host::detail {

inline p_3d operator+(const p_3d& a, const p_3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline p_3d operator-(const p_3d& a, const p_3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline p_3d operator*(double f, const p_3d& a) {
    return {f * a.x, f * a.y, f * a.z};
}
inline double Dot(const p_3d& a, const p_3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline p_3d Cross(const p_3d& a, const p_3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Where the shape sits: its frame's origin and first two axes in world coordinates, and its parameter.
struct ShapePlacement {
    p_3d origin;
    p_3d xAxis;
    p_3d yAxis;
    double parameter;
};
static_assert(sizeof(ShapePlacement) == 80);

struct ShapeOfSurface {
    HostTest::SurfaceShape shape;
    ShapePlacement placement;
};

// Empty for surface data without a shape of the stand-in's.
std::optional<ShapeOfSurface> ReadShape(const surf_type& surface);
void WriteShape(surf_type& surface, const ShapeOfSurface& shape);
std::int32_t ReadTag(const surf_type& surface);
void WriteTag(surf_type& surface, std::int32_t tag);

// Position and first and second derivatives at (u, v), in world coordinates.
struct SurfaceJet {
    p_3d p, pu, pv, puu, puv, pvv;
};
// Empty outside the rectangle, for NaN parameters or a surface without a shape.
std::optional<SurfaceJet> EvaluateShape(const surf_type& surface, double u, double v);

} // namespace host::detail
