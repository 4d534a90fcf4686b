// Test control of the host stand-in's surfaces: builds analytic surface entities the stand-in's kernel can
// evaluate, and reads what the kernel was asked. Only tests call it.
//
// A surface's shape lives in free bytes of its surface data (kind at byte 1, placement and parameter at
// bytes 40..119, tag at byte 196), so a whole copy of the record evaluates like the stored entity. In the
// shape's own frame, with r the parameter:
//   plane     (u, v, 0)
//   cylinder  (r cos u, r sin u, v)
//   sphere    r (sin v cos u, sin v sin u, cos v); v is the angle from the pole at v = 0, where the
//             derivative along u is exactly zero
//   patch     (u, v, -r (u^2 + v^2)); its one extreme in z lies at (0, 0)
// The frame's origin, first and second axes place it in world coordinates (third axis = first x second).
#pragma once

#include "host/Entity.h"
#include "host/HostApi.h"
#include "host/HostGeometry.h"

#include <cstdint>
#include <vector>

namespace HostTest {

enum class SurfaceShape : std::uint8_t { Plane = 1, Cylinder = 2, Sphere = 3, Patch = 4 };

struct SurfaceSetup {
    SurfaceShape shape = SurfaceShape::Plane;
    HostPoint origin;
    HostPoint xAxis{1, 0, 0};
    HostPoint yAxis{0, 1, 0};
    double parameter = 1.0;
    double minU = 0.0;
    double maxU = 1.0;
    double minV = 0.0;
    double maxV = 1.0;
    std::uint8_t flags = 0;
    double flatness1 = 0.0;
    double flatness2 = 0.0;
    std::int32_t tag = 0; // recorded with each projection onto the surface
    unsigned char color = 10;
    int level = 1;
};

// Stores an untrimmed surface entity and returns its stored record.
HOST_API ent StoreSurface(const SurfaceSetup& setup);

// A trim loop's pairs; the loop's count word is (pairs - 1 + extraPairs) with `extraBits` or-ed in
// (TRIM_LOOP_SKIPPED, bit 31), so extraPairs makes a count word that claims pairs the array does not hold.
// Pairs are laid out loop after loop, the loop directory after them.
struct TrimLoop {
    std::vector<p_2d> pairs;
    std::int32_t extraBits = 0;
    std::int32_t extraPairs = 0;
};
// Stores the base surface of the setup, then a trimmed surface over it (same shape and rectangle, tag
// `trimmedTag`) whose trim array the host owns until the reset. Returns the trimmed surface's record.
HOST_API ent StoreTrimmedSurface(const SurfaceSetup& base, const std::vector<TrimLoop>& loops,
                                 bool outerTrimmed, std::int32_t trimmedTag);

// One call of project_pt_onto_surf, as it was asked.
struct SurfaceProjection {
    std::int32_t tag;
    short view;
    bool kernelFlag;
    p_2d start;
};
HOST_API std::vector<SurfaceProjection> SurfaceProjections();

} // namespace HostTest
