/*
 * Keeps a simple analytic shape in the raw bytes of a surface record and evaluates it. WriteShape
 * and ReadShape copy the kind and the placement to and from fixed byte positions, and the tag
 * functions do the same for a number. EvaluateShape reads the shape, computes point and
 * derivatives in the shape's own frame, and turns them into world coordinates with the placement's
 * axes.
 */
#include "SurfaceShapes.h"

#include <cmath>
#include <cstring>

namespace host::detail {

namespace {

// Readers and writers share these positions; a record written with one set cannot be read with
// another.
constexpr std::size_t kShapeKindByte = 1;
constexpr std::size_t kPlacementByte = 40;
constexpr std::size_t kTagByte = 196;

unsigned char* Bytes(surf_type& surface) {
    return reinterpret_cast<unsigned char*>(&surface);
}
const unsigned char* Bytes(const surf_type& surface) {
    return reinterpret_cast<const unsigned char*>(&surface);
}

// Relies on Plane being the lowest and Patch the highest kind. A new kind must lie between them or
// move the limit, and needs a case in LocalJet.
bool KnownShape(std::uint8_t kind) {
    return kind >= static_cast<std::uint8_t>(HostTest::SurfaceShape::Plane) &&
           kind <= static_cast<std::uint8_t>(HostTest::SurfaceShape::Patch);
}

// The shape in its own frame.
SurfaceJet LocalJet(HostTest::SurfaceShape shape, double r, double u, double v) {
    const p_3d zero{0, 0, 0};
    // Each case lists the point, then the derivatives by u, v, uu, uv and vv. They are worked out
    // by hand, so a change to a point formula means changing the other five.
    switch (shape) {
    case HostTest::SurfaceShape::Plane:
        return {{u, v, 0}, {1, 0, 0}, {0, 1, 0}, zero, zero, zero};
    // u is the angle and v the height along the axis; r is the radius.
    case HostTest::SurfaceShape::Cylinder: {
        const double c = std::cos(u), s = std::sin(u);
        return {{r * c, r * s, v}, {-r * s, r * c, 0}, {0, 0, 1}, {-r * c, -r * s, 0}, zero, zero};
    }
    // v is the angle from the pole: v = 0 gives (0, 0, r), and r = 2, u = 0, v = pi / 2 gives (2,
    // 0, 0). At the poles the derivative by u is zero, so no normal can be formed from the two
    // tangents there.
    case HostTest::SurfaceShape::Sphere: {
        const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
        return {{r * sv * cu, r * sv * su, r * cv},  {-r * sv * su, r * sv * cu, 0},
                {r * cv * cu, r * cv * su, -r * sv}, {-r * sv * cu, -r * sv * su, 0},
                {-r * cv * su, r * cv * cu, 0},      {-r * sv * cu, -r * sv * su, -r * cv}};
    }
    // A bowl opening downwards for positive r, which sets the curvature and is no radius: r = 0.5,
    // u = 1, v = 2 gives z = -2.5.
    case HostTest::SurfaceShape::Patch:
        return {{u, v, -r * (u * u + v * v)},
                {1, 0, -2 * r * u},
                {0, 1, -2 * r * v},
                {0, 0, -2 * r},
                zero,
                {0, 0, -2 * r}};
    }
    return {};
}

// Leaves out the origin, so that it serves for derivatives as well as points.
p_3d ToWorld(const ShapePlacement& frame, const p_3d& zAxis, const p_3d& local) {
    return local.x * frame.xAxis + local.y * frame.yAxis + local.z * zAxis;
}

} // namespace

// Returns a copy, so changes reach the record through WriteShape alone. A kind byte that names no
// shape gives nullopt.
std::optional<ShapeOfSurface> ReadShape(const surf_type& surface) {
    const std::uint8_t kind = Bytes(surface)[kShapeKindByte];
    if (!KnownShape(kind))
        return std::nullopt;
    ShapeOfSurface shape{static_cast<HostTest::SurfaceShape>(kind), {}};
    // Copied with memcpy rather than read through a cast pointer, which avoids alignment and
    // aliasing trouble.
    std::memcpy(&shape.placement, Bytes(surface) + kPlacementByte, sizeof shape.placement);
    return shape;
}

void WriteShape(surf_type& surface, const ShapeOfSurface& shape) {
    Bytes(surface)[kShapeKindByte] = static_cast<std::uint8_t>(shape.shape);
    std::memcpy(Bytes(surface) + kPlacementByte, &shape.placement, sizeof shape.placement);
}

std::int32_t ReadTag(const surf_type& surface) {
    std::int32_t tag = 0;
    std::memcpy(&tag, Bytes(surface) + kTagByte, sizeof tag);
    return tag;
}

void WriteTag(surf_type& surface, std::int32_t tag) {
    std::memcpy(Bytes(surface) + kTagByte, &tag, sizeof tag);
}

// The limits themselves are inside the range. Parameters out of range and unknown shapes both give
// nullopt.
std::optional<SurfaceJet> EvaluateShape(const surf_type& surface, double u, double v) {
    // Written so that NaN fails too.
    if (!(u >= surface.min_u && u <= surface.max_u && v >= surface.min_v && v <= surface.max_v))
        return std::nullopt;
    const auto shape = ReadShape(surface);
    if (!shape)
        return std::nullopt;
    const ShapePlacement& frame = shape->placement;
    // The z axis is not stored but derived, so the frame is right-handed. The axes must be
    // perpendicular unit vectors for a sphere or cylinder to stay round.
    const p_3d zAxis = Cross(frame.xAxis, frame.yAxis);
    const SurfaceJet local = LocalJet(shape->shape, frame.parameter, u, v);
    // The origin is added to the point alone; derivatives do not depend on where the shape lies.
    return SurfaceJet{frame.origin + ToWorld(frame, zAxis, local.p),
                      ToWorld(frame, zAxis, local.pu),
                      ToWorld(frame, zAxis, local.pv),
                      ToWorld(frame, zAxis, local.puu),
                      ToWorld(frame, zAxis, local.puv),
                      ToWorld(frame, zAxis, local.pvv)};
}

} // namespace host::detail
