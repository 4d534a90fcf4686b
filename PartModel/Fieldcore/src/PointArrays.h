// The part model's eight per-point arrays, one element per storage element (padding lanes included), in the
// CPU block layout: float3 and pairs in blocks of B values per component, single floats one per element.
// Written once by precomputePointArrays and read-only afterwards.
#pragma once

#include "AlignedArray.h"
#include "StorageData.h"

#include <cstdint>

namespace Fieldcore {

inline constexpr std::uint64_t kPairBytes = 2 * sizeof(float);
inline constexpr std::uint64_t kFloatBytes = sizeof(float);

// The member order is the order in which finalize allocates the arrays, and reversed the order in which a
// failed finalize and the part model's destructor free them (upChange first): reordering changes both.
struct PointArrays {
    AlignedArray beadCentre;           // float3: position + (half height - height offset) * height axis
    AlignedArray halfSizes;            // pair: (width / 2, height / 2)
    AlignedArray coreHalfWidth;        // half width - half height; negative for beads narrower than high
    AlignedArray toNext;               // float3: bead centre of the next element minus this one
    AlignedArray inverseLengthSquared; // 1 / |toNext|^2
    AlignedArray upAtStart;            // float3: height axis without its component along toNext
    AlignedArray upAtEnd;  // float3: next element's height axis without its component along toNext
    AlignedArray upChange; // float3: upAtEnd - upAtStart

    // `count` elements each. Throws std::bad_alloc when a byte size does not fit in 64 bits or memory is
    // short.
    explicit PointArrays(std::uint64_t count);
};

// Fills every array from the storage's positions, height axes and run values, a block at a time. An element's
// successor is the next element of the array, whatever run it belongs to; the last element's toNext and the
// values derived from it are left without meaning.
void precomputePointArrays(const StorageData& storage, PointArrays& points);

} // namespace Fieldcore
