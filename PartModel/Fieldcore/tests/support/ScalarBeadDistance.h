// The bead distance in double precision, one segment at a time, by the plain formula: project, clamp,
// normalise the interpolated up vector, split the offset into along-up and across parts. The reference for
// the vector kernel, reading the same single-precision segment arrays widened to double.
#pragma once

#include "SegmentArrays.h"
#include "StorageAoSoA.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace FieldcoreTest {

struct ScalarSegment {
    double a[3];  // start
    double d[3];  // segment vector
    double l;     // 1 / |d|^2
    double q0[3]; // up at the start
    double q1[3]; // up change
    double f;     // core half width
    double hh;    // half height
};

inline ScalarSegment scalarSegmentOf(const Fieldcore::SegmentArrays& s, std::uint64_t k) {
    using Fieldcore::CpuLayout;
    ScalarSegment out{};
    for (std::size_t c = 0; c < 3; ++c) {
        const std::uint64_t i = CpuLayout::floatIndex<3>(k, c);
        out.a[c] = s.start[i];
        out.d[c] = s.toNext[i];
        out.q0[c] = s.upAtStart[i];
        out.q1[c] = s.upChange[i];
    }
    out.l = s.inverseLengthSquared[k];
    out.f = s.coreHalfWidth[k];
    out.hh = s.halfSizes[CpuLayout::floatIndex<2>(k, 1)];
    return out;
}

// The signed distance to one bead; empty where the bead is undefined at the point's parameter (zero-length
// segment or zero up vector).
inline std::optional<double> scalarBeadDistance(const ScalarSegment& s, double x, double y, double z) {
    const double p[3] = {x - s.a[0], y - s.a[1], z - s.a[2]};
    const double proj = (p[0] * s.d[0] + p[1] * s.d[1] + p[2] * s.d[2]) * s.l;
    if (!std::isfinite(proj))
        return std::nullopt;
    const double t = std::clamp(proj, 0.0, 1.0);
    double u[3], v[3];
    for (std::size_t c = 0; c < 3; ++c) {
        u[c] = s.q0[c] + t * s.q1[c];
        v[c] = p[c] - t * s.d[c];
    }
    const double uLength = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (!(uLength > 0.0) || !std::isfinite(uLength))
        return std::nullopt;
    const double b = (v[0] * u[0] + v[1] * u[1] + v[2] * u[2]) / uLength;
    double w[3];
    for (std::size_t c = 0; c < 3; ++c)
        w[c] = v[c] - b * u[c] / uLength;
    const double a = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    const double flatA = a - std::max(std::min(a, s.f), 0.0);
    return std::sqrt(flatA * flatA + b * b) - s.hh;
}

// The field: minimum over all segments, starting at the largest finite float.
inline double scalarField(const Fieldcore::SegmentArrays& s, double x, double y, double z) {
    double field = std::numeric_limits<float>::max();
    for (std::uint64_t k = 0; k < s.segmentCount; ++k) {
        if (const auto value = scalarBeadDistance(scalarSegmentOf(s, k), x, y, z))
            field = std::min(field, *value);
    }
    return field;
}

} // namespace FieldcoreTest
