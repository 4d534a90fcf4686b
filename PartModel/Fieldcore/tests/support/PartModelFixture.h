// Builds part models for tests through the public path: a CPU storage from createPlatformSpecificStorage,
// runs appended through its IFieldcoreStorage view, finalize through IFieldcoreStorageFinalizable. Also reads
// elements of the engine's block-laid arrays and installs allocation failures for a test's duration.
#pragma once

#include "AlignedArray.h"
#include "PartModelParametersX64AoSoA.h"
#include "Simd.h"
#include "StorageAoSoA.h"
#include "StorageBase.h"

#include "Fieldcore/Fieldcore.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace FieldcoreTest {

inline constexpr std::uint64_t B = Fieldcore::kBlockSize;

inline Fieldcore::RunParameters runParameters(double width, double height, double heightOffset = 0.0) {
    Fieldcore::RunParameters parameters{};
    parameters.width = width;
    parameters.height = height;
    parameters.heightOffset = heightOffset;
    return parameters;
}

inline Fieldcore::ToolpathPoint point(double x, double y, double z,
                                      Fieldcore::Vector3 heightAxis = {0, 0, 1}) {
    Fieldcore::ToolpathPoint result{};
    result.position = {x, y, z};
    result.heightAxis = heightAxis;
    return result;
}

// A run of points along x at the given spacing, starting at `first`.
inline std::vector<Fieldcore::ToolpathPoint>
pointsAlongX(std::uint64_t count, Fieldcore::Vector3 first = {0, 0, 0}, double spacing = 1.0) {
    std::vector<Fieldcore::ToolpathPoint> points;
    for (std::uint64_t i = 0; i < count; ++i) {
        points.push_back(point(first.x + spacing * static_cast<double>(i), first.y, first.z));
    }
    return points;
}

struct TestRun {
    std::vector<Fieldcore::ToolpathPoint> points;
    Fieldcore::RunParameters parameters = runParameters(4.0, 2.0);
};

using CpuStorage = Fieldcore::StorageBase<Fieldcore::CpuPartModel>;

inline std::unique_ptr<IPeloUnknown> makeCpuStorage(const std::vector<TestRun>& runs,
                                                    std::int64_t capacityHint = 0) {
    std::unique_ptr<IPeloUnknown> storage =
        Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend::X64, capacityHint);
    auto* appender = Fieldcore::query<IFieldcoreStorage>(*storage);
    for (const TestRun& run : runs) {
        appender->appendRun(Fieldcore::ToolpathRun{run.points, &run.parameters});
    }
    return storage;
}

inline std::unique_ptr<IPeloUnknown> finalizeStorage(IPeloUnknown& storage) {
    return Fieldcore::query<IFieldcoreStorageFinalizable>(storage)->finalize();
}

// The part model of the given runs, at its root view.
inline std::unique_ptr<IPeloUnknown> buildPartModel(const std::vector<TestRun>& runs,
                                                    std::int64_t capacityHint = 0) {
    std::unique_ptr<IPeloUnknown> storage = makeCpuStorage(runs, capacityHint);
    return finalizeStorage(*storage);
}

inline Fieldcore::CpuPartModel& cpuPartModel(IPeloUnknown& root) {
    return static_cast<Fieldcore::CpuPartModel&>(root);
}
inline CpuStorage& cpuStorage(IPeloUnknown& root) {
    return static_cast<CpuStorage&>(root);
}

// Component `component` of element `element` of a block-laid array of `Components`-float elements.
template <std::uint64_t Components = 3>
float blockElement(const Fieldcore::AlignedArray& array, std::uint64_t element, std::uint64_t component = 0) {
    return array.data[Fieldcore::CpuLayout::floatIndex<Components>(element, component)];
}

// Makes the allocation with index `failing` (counted from 0 while installed) fail; counts all requests.
class AllocationFailure {
public:
    explicit AllocationFailure(std::int64_t failing) {
        failingRequest() = failing;
        requests() = 0;
        Fieldcore::simulateAllocationFailure = [](std::uint64_t) { return requests()++ == failingRequest(); };
    }
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;
    ~AllocationFailure() { Fieldcore::simulateAllocationFailure = nullptr; }

    static std::int64_t& requests() {
        static std::int64_t count = 0;
        return count;
    }

private:
    static std::int64_t& failingRequest() {
        static std::int64_t index = -1;
        return index;
    }
};

} // namespace FieldcoreTest
