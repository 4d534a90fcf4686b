// A point-run storage: collects runs as floats in the layout of its model's storage type, padding every run
// to whole blocks with zeros, until finalize hands its data block to a new part model. `Model` names the part
// model kind and supplies the layout (`Model::StorageLayout`) and the finalization
// (`Model::finalizeStorage`).
#pragma once

#include "AlignedArray.h"
#include "Implements.h"
#include "StorageData.h"

#include <array>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

namespace Fieldcore {

template <class Model>
class StorageBase final : public Implements<IFieldcoreStorage, IFieldcoreStorageFinalizable> {
public:
    using Layout = typename Model::StorageLayout;
    static constexpr std::int64_t kBlock = Layout::blockSize;

    // The hint, a number of points, rounded up to whole blocks. Throws std::bad_alloc for a negative or too
    // large capacity and when memory is short, leaving nothing allocated.
    explicit StorageBase(std::int64_t capacityHint) : data(blockCapacity(capacityHint)) {}

    // Throws std::bad_alloc when an array cannot grow, std::invalid_argument for a run of points without
    // parameters. Either way the storage is left exactly as it was: every new array is allocated and the run
    // record is appended before anything is changed. A spent storage refuses every run with std::bad_alloc.
    void appendRun(const ToolpathRun& run) override {
        if (data.positions.isSpent()) {
            throw std::bad_alloc();
        }
        const std::int64_t count = static_cast<std::int64_t>(run.points.size());
        if (count > 0 && run.parameters == nullptr) {
            throw std::invalid_argument("Fieldcore: a run with points has no run parameters");
        }
        const std::int64_t start = data.positions.size;
        const std::int64_t padded = (count + kBlock - 1) & ~(kBlock - 1);

        std::array<AlignedData, 5> grownData;
        std::int64_t grownCapacity = 0;
        if (data.positions.capacity < start + count) {
            grownCapacity = data.positions.grownCapacity(start + count, kBlock, kFloat3Bytes);
            for (AlignedData& grown : grownData) {
                grown = makeAlignedData(static_cast<std::uint64_t>(grownCapacity), kFloat3Bytes);
            }
        }
        data.runs.push_back(RunRecord{static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(padded),
                                      static_cast<std::uint64_t>(count)});

        const std::array<AlignedArray*, 5> arrays = allArrays();
        for (std::size_t a = 0; a < arrays.size(); ++a) {
            AlignedArray& array = *arrays[a];
            if (grownCapacity != 0) {
                Layout::copyFloat3InUse(array.data, grownData[a].get(), array.size, array.capacity,
                                        grownCapacity);
                array.adopt(std::move(grownData[a]), grownCapacity);
            }
            array.size = start + padded;
            for (std::int64_t lane = start + count; lane < start + padded; ++lane) {
                write(array, lane, 0.0f, 0.0f, 0.0f);
            }
        }
        if (count == 0) {
            return;
        }
        const float width = static_cast<float>(run.parameters->width);
        const float height = static_cast<float>(run.parameters->height);
        const float heightOffset = static_cast<float>(run.parameters->heightOffset);
        for (std::int64_t k = 0; k < count; ++k) {
            const ToolpathPoint& point = run.points[static_cast<std::size_t>(k)];
            const std::int64_t element = start + k;
            write(data.positions, element, point.position);
            write(data.secondVectors, element, point.second);
            write(data.heightAxes, element, point.heightAxis);
            write(data.fourthVectors, element, point.fourth);
            write(data.runValues, element, width, height, heightOffset);
        }
    }

    bool isEmpty() override { return data.runs.empty(); }

    void markBoundary() override { data.marks.push_back(data.runs.size()); }

    std::unique_ptr<IPeloUnknown> finalize() override { return Model::finalizeStorage(data); }

    const StorageData& storageData() const { return data; }

private:
    static std::int64_t blockCapacity(std::int64_t capacityHint) {
        const std::int64_t capacity =
            static_cast<std::int64_t>((static_cast<std::uint64_t>(capacityHint) + kBlock - 1) &
                                      ~static_cast<std::uint64_t>(kBlock - 1));
        if (capacity < 0) {
            throw std::bad_alloc();
        }
        return capacity;
    }

    std::array<AlignedArray*, 5> allArrays() {
        return {&data.positions, &data.secondVectors, &data.heightAxes, &data.fourthVectors, &data.runValues};
    }

    static void write(AlignedArray& array, std::int64_t element, float x, float y, float z) {
        const auto at = [&](std::uint64_t component) {
            return Layout::float3Index(static_cast<std::uint64_t>(element), component, array.capacity);
        };
        array.data[at(0)] = x;
        array.data[at(1)] = y;
        array.data[at(2)] = z;
    }

    static void write(AlignedArray& array, std::int64_t element, const Vector3& v) {
        write(array, element, static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
    }

    StorageData data;
};

} // namespace Fieldcore
