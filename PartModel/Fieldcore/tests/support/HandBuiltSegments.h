// Segment arrays filled by hand, in the part model's block layout and alignment, for testing the kernel and
// the pool without a part model. Every lane up to the padded count starts at zero, as the part model leaves
// padding.
#pragma once

#include "SegmentArrays.h"
#include "Simd.h"
#include "StorageAoSoA.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace FieldcoreTest {

struct Float3 {
    float x, y, z;
};

class HandBuiltSegments {
public:
    explicit HandBuiltSegments(std::uint64_t segmentCount)
        : paddedCount((segmentCount + Fieldcore::kBlockSize - 1) / Fieldcore::kBlockSize *
                      Fieldcore::kBlockSize),
          start(allocate(3)), toNext(allocate(3)), inverseLengthSquared(allocate(1)), upAtStart(allocate(3)),
          halfSizes(allocate(2)), coreHalfWidth(allocate(1)), upChange(allocate(3)) {
        arrays.start = start.get();
        arrays.toNext = toNext.get();
        arrays.inverseLengthSquared = inverseLengthSquared.get();
        arrays.upAtStart = upAtStart.get();
        arrays.halfSizes = halfSizes.get();
        arrays.coreHalfWidth = coreHalfWidth.get();
        arrays.upChange = upChange.get();
        arrays.segmentCount = segmentCount;
    }

    const Fieldcore::SegmentArrays& view() const { return arrays; }
    std::uint64_t lanes() const { return paddedCount; }

    // The lane values as given; lane k may be a padding lane.
    void setRaw(std::uint64_t k, Float3 a, Float3 d, float l, Float3 q0, Float3 q1, float halfWidth,
                float halfHeight) {
        setFloat3(start.get(), k, a);
        setFloat3(toNext.get(), k, d);
        inverseLengthSquared[k] = l;
        setFloat3(upAtStart.get(), k, q0);
        setFloat3(upChange.get(), k, q1);
        halfSizes[Fieldcore::CpuLayout::floatIndex<2>(k, 0)] = halfWidth;
        halfSizes[Fieldcore::CpuLayout::floatIndex<2>(k, 1)] = halfHeight;
        coreHalfWidth[k] = halfWidth - halfHeight;
    }

    // A bead between two bead centres with the height axes of its two points, derived in single precision the
    // way the part model derives it: the up vectors are the axes without their components along the segment,
    // and a zero-length segment gets a NaN inverse length and NaN up vectors.
    void setBead(std::uint64_t k, Float3 from, Float3 to, Float3 axisFrom, Float3 axisTo, float width,
                 float height) {
        const Float3 d{to.x - from.x, to.y - from.y, to.z - from.z};
        const float lengthSquared = d.x * d.x + (d.y * d.y + d.z * d.z);
        const float l =
            lengthSquared == 0.0f ? std::numeric_limits<float>::quiet_NaN() : 1.0f / lengthSquared;
        const Float3 q0 = perpendicularPart(axisFrom, d, l);
        const Float3 q1End = perpendicularPart(axisTo, d, l);
        setRaw(k, from, d, l, q0, {q1End.x - q0.x, q1End.y - q0.y, q1End.z - q0.z}, 0.5f * width,
               0.5f * height);
    }

private:
    struct FreeFloats {
        void operator()(float* p) const { std::free(p); }
    };
    using Floats = std::unique_ptr<float[], FreeFloats>;

    Floats allocate(std::size_t components) const {
        const std::size_t bytes = static_cast<std::size_t>(paddedCount) * components * sizeof(float);
        // aligned_alloc wants a non-zero multiple of the alignment.
        const std::size_t rounded = (bytes / Fieldcore::kVectorBytes + 1) * Fieldcore::kVectorBytes;
        Floats p(static_cast<float*>(std::aligned_alloc(Fieldcore::kVectorBytes, rounded)));
        std::memset(p.get(), 0, rounded);
        return p;
    }

    static void setFloat3(float* array, std::uint64_t k, Float3 v) {
        array[Fieldcore::CpuLayout::floatIndex<3>(k, 0)] = v.x;
        array[Fieldcore::CpuLayout::floatIndex<3>(k, 1)] = v.y;
        array[Fieldcore::CpuLayout::floatIndex<3>(k, 2)] = v.z;
    }

    static Float3 perpendicularPart(Float3 h, Float3 d, float l) {
        const float along = (d.x * h.x + (d.y * h.y + d.z * h.z)) * l;
        return {h.x - along * d.x, h.y - along * d.y, h.z - along * d.z};
    }

    std::uint64_t paddedCount;
    Floats start, toNext, inverseLengthSquared, upAtStart, halfSizes, coreHalfWidth, upChange;
    Fieldcore::SegmentArrays arrays;
};

} // namespace FieldcoreTest
