// The CPU part model's evaluation side: the grid-evaluation pool embedded in the model, started when
// construction has written every array and shut down, all workers joined, before any array is freed.
#pragma once

#include "AvailableProcessors.h"
#include "DistanceKernel.h"
#include "MarchingTetrahedra.h"
#include "PartModelParameters.h"
#include "ThreadPoolEvaluator.h"

#include <memory>
#include <new>
#include <utility>

namespace Fieldcore {

template <class Final, class Layout>
class PartModelParametersX64Base : public PartModelParameters<Final, Layout> {
public:
    // The single-precision field value at the point, widened.
    double evaluatePoint(double x, double y, double z) override {
        return evaluateField(segments(), static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    }

    void evaluateSlice(float* output, std::uint64_t columns, std::uint64_t rows, double z, double d,
                       const double* c) override {
        evaluateSliceGrid(segments(), output, columns, rows, z, d, c);
    }

    // A new extractor that refers back to this model. Declared not to throw, so running out of memory gives
    // an empty pointer rather than ending the process.
    std::unique_ptr<IFieldcoreIsosurfaceExtractor> createIsosurfaceExtractor() noexcept override {
        return std::unique_ptr<IFieldcoreIsosurfaceExtractor>(
            new (std::nothrow) MarchingTetrahedra<PartModelParametersX64Base>(*this));
    }

    ThreadPoolEvaluator& pool() { return evaluator; }
    const SegmentArrays& segments() const { return this->segmentArrayView(); }

protected:
    explicit PartModelParametersX64Base(StorageData&& taken)
        : PartModelParameters<Final, Layout>(std::move(taken)) {
        evaluator.start(availableProcessorCount());
    }

    ~PartModelParametersX64Base() override { evaluator.shutdown(); }

private:
    ThreadPoolEvaluator evaluator;
};

} // namespace Fieldcore
