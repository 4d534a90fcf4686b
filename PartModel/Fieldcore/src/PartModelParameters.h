// The part model's common ground: the storage data it took over, its point arrays, its segment arrays and
// their bounds, all built by the constructor and read-only afterwards; its interface answers; its accounting
// and counters. The operations of IFieldcorePartModelParameters come from the classes derived from it.
#pragma once

#include "Implements.h"
#include "PointArrays.h"
#include "SegmentArrayBuffers.h"
#include "SegmentBounds.h"
#include "Simd.h"
#include "StorageData.h"

#include <cstdint>
#include <utility>

namespace Fieldcore {

// What the byte totals count for the storage's data record itself, the same in every build.
inline constexpr std::uint64_t kStorageRecordBytes = 248;
inline constexpr std::uint64_t kRunRecordBytes = 24;
inline constexpr std::uint64_t kMarkBytes = 8;

// `Final` is the most-derived model class. No code reads it; it keeps each model class's name, and so the
// names its objects carry across the boundary, those of the engine's recorded class hierarchy.
template <class Final, class Layout>
class PartModelParameters
    : public Implements<IFieldcorePartModelParameters, IFieldcoreStorageAllocationTrackable,
                        IFieldcoreStorageNCICountable> {
    static_assert(Layout::blockSize == static_cast<std::int64_t>(kBlockSize),
                  "the part model uses this build's blocks");

public:
    std::uint64_t getReservedBytes() override {
        return totalBytes(
            [](const AlignedArray& array) { return static_cast<std::uint64_t>(array.capacity); },
            storage.runs.capacity(), storage.marks.capacity());
    }
    std::uint64_t getUsedBytes() override {
        return totalBytes([](const AlignedArray& array) { return static_cast<std::uint64_t>(array.size); },
                          storage.runs.size(), storage.marks.size());
    }
    // How often the storage's arrays grew while runs were appended; the model's own arrays never grow.
    std::uint64_t getReallocationCount() override { return storage.positions.reallocations; }

    std::uint64_t getPointCount() override {
        std::uint64_t points = 0;
        for (const RunRecord& run : storage.runs) {
            points += run.count;
        }
        return points;
    }
    std::uint64_t getRunCount() override { return storage.runs.size(); }
    std::uint64_t getMarkCount() override { return storage.marks.size(); }

    const StorageData& storageData() const { return storage; }
    const PointArrays& pointArrays() const { return points; }
    const SegmentArrayBuffers& segmentArrays() const { return segmentBuffers; }

protected:
    // Takes the storage's data over (the storage is spent from then on, also when this throws), allocates and
    // fills the point arrays, then the segment arrays. Throws std::bad_alloc, freeing in reverse order
    // whatever was allocated; a spent storage's size of -1 fails the first allocation.
    explicit PartModelParameters(StorageData&& taken)
        : storage(std::move(taken)), points(static_cast<std::uint64_t>(storage.positions.size)),
          segmentBuffers(storage.runs), segmentView(segmentBuffers.view()) {
        precomputePointArrays(storage, points);
        segmentBuffers.gather(storage.runs, points);
        bounds = SegmentBounds(segmentView);
        segmentView.bounds = &bounds;
    }

    const SegmentArrays& segmentArrayView() const { return segmentView; }

private:
    template <class ElementsOf>
    std::uint64_t totalBytes(ElementsOf elementsOf, std::uint64_t runs, std::uint64_t marks) const {
        const std::uint64_t float3Elements =
            elementsOf(storage.positions) + elementsOf(storage.secondVectors) +
            elementsOf(storage.heightAxes) + elementsOf(storage.fourthVectors) +
            elementsOf(storage.runValues) + elementsOf(points.beadCentre) + elementsOf(points.toNext) +
            elementsOf(points.upAtStart) + elementsOf(points.upAtEnd) + elementsOf(points.upChange);
        return kStorageRecordBytes + kFloat3Bytes * float3Elements +
               kPairBytes * elementsOf(points.halfSizes) +
               kFloatBytes * (elementsOf(points.coreHalfWidth) + elementsOf(points.inverseLengthSquared)) +
               kRunRecordBytes * runs + kMarkBytes * marks;
    }

    StorageData storage;
    PointArrays points;
    SegmentArrayBuffers segmentBuffers;
    SegmentArrays segmentView;
    SegmentBounds bounds;
};

} // namespace Fieldcore
