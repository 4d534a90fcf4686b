// The part model's seven per-segment arrays, gathered from its point arrays so that the kernel reads B
// consecutive segments with aligned block loads. Segment k is the stretch from point l to point l + 1 of a
// run, runs in order and only those with two or more points; no segment joins two runs. The arrays are padded
// with zeros to whole blocks and read-only after gathering.
#pragma once

#include "AlignedArray.h"
#include "PointArrays.h"
#include "SegmentArrays.h"
#include "StorageData.h"

#include <cstdint>
#include <vector>

namespace Fieldcore {

// The number of segments of the runs: count - 1 for every run of two or more points.
std::uint64_t segmentCountOf(const std::vector<RunRecord>& runs);

// The member order is the order in which finalize allocates the arrays, and reversed the order in which a
// failed finalize and the part model's destructor free them (segmentUpChange first): reordering changes both.
struct SegmentArrayBuffers {
    std::uint64_t segmentCount;
    std::uint64_t paddedSegmentCount; // segmentCount rounded up to whole blocks
    AlignedArray segmentStart;
    AlignedArray segmentToNext;
    AlignedArray segmentInverseLengthSquared;
    AlignedArray segmentUpAtStart;
    AlignedArray segmentHalfSizes;
    AlignedArray segmentCoreHalfWidth;
    AlignedArray segmentUpChange;

    // Room for the segments of `runs`. Throws std::bad_alloc when memory is short.
    explicit SegmentArrayBuffers(const std::vector<RunRecord>& runs);

    // Copies each segment's first-point values from `points` and zeroes the padding.
    void gather(const std::vector<RunRecord>& runs, const PointArrays& points);

    SegmentArrays view() const;
};

} // namespace Fieldcore
