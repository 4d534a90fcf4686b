// What the distance kernel reads of a part model: its seven segment arrays, laid out in blocks of kBlockSize
// segments (float3: B x, B y, B z values per block; pairs: B first, B second; single floats: one per
// segment), padded with zeros to whole blocks. Owned by the part model; read-only after construction.
#pragma once

#include <cstdint>

namespace Fieldcore {

class SegmentBounds;

struct SegmentArrays {
    const float* start = nullptr;                // bead centre at the segment's first point
    const float* toNext = nullptr;               // segment vector
    const float* inverseLengthSquared = nullptr; // 1 / |toNext|^2
    const float* upAtStart = nullptr;            // up vector at the start, perpendicular to toNext
    const float* halfSizes = nullptr;            // (half width, half height)
    const float* coreHalfWidth = nullptr;        // half width - half height
    const float* upChange = nullptr;             // up vector at the end minus at the start
    std::uint64_t segmentCount = 0;
    // Lower bounds of the lanes' values; without them every point meets every segment.
    const SegmentBounds* bounds = nullptr;
};

} // namespace Fieldcore
