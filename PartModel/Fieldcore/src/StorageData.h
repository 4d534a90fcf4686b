// The data block of a point-run storage, which finalize hands to the part model as a whole: five float3
// arrays with one element per point (padding lanes zero), the run list and the mark list. Element i of every
// array belongs to the same point; each run starts at a block boundary right after the previous run's padded
// end.
#pragma once

#include "AlignedArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Fieldcore {

struct RunRecord {
    std::uint64_t start;       // first element, a multiple of the block size
    std::uint64_t paddedCount; // points rounded up to whole blocks
    std::uint64_t count;       // points of the run
};
static_assert(sizeof(RunRecord) == 24);
static_assert(offsetof(RunRecord, start) == 0);
static_assert(offsetof(RunRecord, paddedCount) == 8);
static_assert(offsetof(RunRecord, count) == 16);

inline constexpr std::uint64_t kFloat3Bytes = 3 * sizeof(float);

// The member order fixes the order in which a storage's destructor and the part model's release this block:
// marks, runs, then the arrays from run values back to positions. Reordering changes it.
struct StorageData {
    AlignedArray positions;
    AlignedArray secondVectors;
    AlignedArray heightAxes;
    AlignedArray fourthVectors;
    AlignedArray runValues; // (width, height, heightOffset) of the point's run
    std::vector<RunRecord> runs;
    std::vector<std::uint64_t> marks; // number of runs at each mark

    StorageData() = default;
    explicit StorageData(std::int64_t capacity)
        : positions(capacity, 0, kFloat3Bytes), secondVectors(capacity, 0, kFloat3Bytes),
          heightAxes(capacity, 0, kFloat3Bytes), fourthVectors(capacity, 0, kFloat3Bytes),
          runValues(capacity, 0, kFloat3Bytes) {}
    // Takes the other block over and leaves it spent (see AlignedArray); its lists are left empty.
    StorageData(StorageData&&) noexcept = default;
};

} // namespace Fieldcore
