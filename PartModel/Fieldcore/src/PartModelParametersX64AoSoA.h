// The CPU part model, made by finalizing the CPU storage. Its views, after the root:
// IFieldcorePartModelParameters, IFieldcoreStorageAllocationTrackable, IFieldcoreStorageNCICountable;
// destruction through any of them frees it all.
#pragma once

#include "PartModelParametersX64Base.h"
#include "PointExtents.h"
#include "Simd.h"
#include "StorageAoSoA.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace Fieldcore {

template <class T, std::size_t VectorsPerBlock>
class PartModelParametersX64AoSoA final
    : public PartModelParametersX64Base<PartModelParametersX64AoSoA<T, VectorsPerBlock>,
                                        StorageAoSoA<T, kVectorBytes, VectorsPerBlock>> {
    using Base = PartModelParametersX64Base<PartModelParametersX64AoSoA<T, VectorsPerBlock>,
                                            StorageAoSoA<T, kVectorBytes, VectorsPerBlock>>;

public:
    using StorageLayout = StorageAoSoA<T, kVectorBytes, VectorsPerBlock>;

    // Builds the model from a storage's data block, which is spent from then on, also when this throws.
    static std::unique_ptr<IPeloUnknown> finalizeStorage(StorageData& storage) {
        return std::unique_ptr<IPeloUnknown>(new PartModelParametersX64AoSoA(std::move(storage)));
    }

    BoundingBox getBoundingBox() override {
        return pointBoundingBox(this->storageData().runs, this->pointArrays().beadCentre,
                                this->pointArrays().halfSizes);
    }

    std::pair<double, double> getMinimumHalfSizes() override {
        return minimumPointHalfSizes(this->storageData().runs, this->pointArrays().halfSizes);
    }

private:
    explicit PartModelParametersX64AoSoA(StorageData&& taken) : Base(std::move(taken)) {}
};

// The CPU part model of this build.
using CpuPartModel = PartModelParametersX64AoSoA<float, kVectorsPerBlock>;

} // namespace Fieldcore
