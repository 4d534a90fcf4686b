/*
 * Packs the values stored at each run's points into arrays that hold one entry per segment,
 * leaving out each run's last point. The constructor sizes the arrays from the run list, gather
 * fills them from the point arrays, and view lends out raw pointers for reading. Each array is
 * filled by the same walk over the runs, so index k means the same segment in all of them. The run
 * list given to gather must therefore match the one given to the constructor, and view's arrays
 * hold usable values after gather.
 */
#include "SegmentArrayBuffers.h"

#include "Simd.h"
#include "StorageAoSoA.h"

#include <algorithm>
#include <cstring>

namespace Fieldcore {

namespace {

constexpr std::uint64_t B = kBlockSize;

// Copies `count` elements from element `from` of one block-laid array to element `to` of another, in
// stretches that stay inside one block on both sides.
template <std::uint64_t Components>
void copyElements(const float* source, std::uint64_t from, float* target, std::uint64_t to,
                  std::uint64_t count) {
    // With B = 64, from = 60, to = 10 and count = 100, the stretches are 4, 50, 14 and 32: each
    // ends where the source or the target reaches a block border, or where the count runs out.
    while (count > 0) {
        const std::uint64_t stretch = std::min({B - from % B, B - to % B, count});
        for (std::uint64_t component = 0; component < Components; ++component) {
            // One memcpy per component is enough because a block stores a component's B values
            // side by side; a longer stretch would run into the next component's values.
            std::memcpy(target + CpuLayout::floatIndex<Components>(to, component),
                        source + CpuLayout::floatIndex<Components>(from, component), stretch * sizeof(float));
        }
        from += stretch;
        to += stretch;
        count -= stretch;
    }
}

template <std::uint64_t Components> void zeroElements(float* target, std::uint64_t from, std::uint64_t end) {
    while (from < end) {
        const std::uint64_t stretch = std::min(B - from % B, end - from);
        for (std::uint64_t component = 0; component < Components; ++component) {
            std::memset(target + CpuLayout::floatIndex<Components>(from, component), 0,
                        stretch * sizeof(float));
        }
        from += stretch;
    }
}

template <std::uint64_t Components>
void gatherArray(const std::vector<RunRecord>& runs, const AlignedArray& source, AlignedArray& target) {
    std::uint64_t next = 0;
    for (const RunRecord& run : runs) {
        // The last point starts no segment, so a one-point run gives nothing, and the test keeps a
        // count of zero away from the subtraction.
        if (run.count >= 2) {
            copyElements<Components>(source.data, run.start, target.data, next, run.count - 1);
            next += run.count - 1;
        }
    }
    // Fills the rest of the last block: 70 segments with B = 64 leave elements 70 to 127 to clear.
    zeroElements<Components>(target.data, next, static_cast<std::uint64_t>(target.size));
}

} // namespace

std::uint64_t segmentCountOf(const std::vector<RunRecord>& runs) {
    std::uint64_t count = 0;
    for (const RunRecord& run : runs) {
        if (run.count >= 2) {
            count += run.count - 1;
        }
    }
    return count;
}

// The padded count rounds up, so with B = 64, 70 segments give 128 and none give 0. It reads
// segmentCount, and the arrays read it, so both counts must stay declared ahead of them.
SegmentArrayBuffers::SegmentArrayBuffers(const std::vector<RunRecord>& runs)
    : segmentCount(segmentCountOf(runs)), paddedSegmentCount((segmentCount + B - 1) / B * B),
      segmentStart(paddedSegmentCount, kFloat3Bytes), segmentToNext(paddedSegmentCount, kFloat3Bytes),
      segmentInverseLengthSquared(paddedSegmentCount, kFloatBytes),
      segmentUpAtStart(paddedSegmentCount, kFloat3Bytes), segmentHalfSizes(paddedSegmentCount, kPairBytes),
      segmentCoreHalfWidth(paddedSegmentCount, kFloatBytes),
      segmentUpChange(paddedSegmentCount, kFloat3Bytes) {}

// Each template argument must agree with the element size the constructor gave that array, 3 for
// kFloat3Bytes, 2 for kPairBytes and 1 for kFloatBytes, since the copies check no limits.
void SegmentArrayBuffers::gather(const std::vector<RunRecord>& runs, const PointArrays& points) {
    gatherArray<3>(runs, points.beadCentre, segmentStart);
    gatherArray<3>(runs, points.toNext, segmentToNext);
    gatherArray<1>(runs, points.inverseLengthSquared, segmentInverseLengthSquared);
    gatherArray<3>(runs, points.upAtStart, segmentUpAtStart);
    gatherArray<2>(runs, points.halfSizes, segmentHalfSizes);
    gatherArray<1>(runs, points.coreHalfWidth, segmentCoreHalfWidth);
    gatherArray<3>(runs, points.upChange, segmentUpChange);
}

// The values are matched by position and the array pointers share one type, so a swapped pair
// would still compile. bounds stays null here, and the pointers last only as long as these
// buffers.
SegmentArrays SegmentArrayBuffers::view() const {
    return SegmentArrays{segmentStart.data,     segmentToNext.data,    segmentInverseLengthSquared.data,
                         segmentUpAtStart.data, segmentHalfSizes.data, segmentCoreHalfWidth.data,
                         segmentUpChange.data,  segmentCount};
}

} // namespace Fieldcore
