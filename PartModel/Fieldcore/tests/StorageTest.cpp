// Point-run storages: capacities from hints, growth, the exact float positions of both layouts, zeroed
// padding, marks, and failures that leave a storage as it was.
#include "PartModelFixture.h"
#include "PartModelParametersOpenCL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

using namespace FieldcoreTest;
using Fieldcore::AlignedArray;
using Fieldcore::RunRecord;
using Fieldcore::StorageData;
using OpenClStorage = Fieldcore::StorageBase<Fieldcore::PartModelParametersOpenCL>;

// Builds storages for both backends, appends runs of points with known values and compares the raw
// arrays and run records with numbers worked out by hand. Most tests follow one path: create a
// storage through the platform factory, append through the queried storage interface, then read
// the internals through dataOf. Sizes and capacities count elements, meaning points including
// padding, not floats or bytes. The CPU layout stores blocks of B values per component, while the
// OpenCL layout stores one plane per component, so the same element sits at different float
// positions. The last tests make allocation, appending or finalizing fail and check what the
// storage holds afterwards.
constexpr std::int64_t kCpuBlock = static_cast<std::int64_t>(B);
// Elements per block in the plane layout. The expectations also need kCpuBlock to be a multiple of
// 16, because a hint of kCpuBlock has to come out unchanged on both backends.
constexpr std::int64_t kPlaneBlock = 16;

// The pointer cast answers null for a storage that is not a CPU one, which leads to the reference
// cast; that one throws std::bad_cast if the type is neither. The result refers to the storage's
// live data, so tests keep it across later appends, but it must not outlive the storage.
const StorageData& dataOf(IPeloUnknown& storage) {
    if (auto* cpu = dynamic_cast<CpuStorage*>(&storage)) {
        return cpu->storageData();
    }
    return dynamic_cast<OpenClStorage&>(storage).storageData();
}

// The order matters: entries 0 to 3 match the vector numbers v used by numberedPoints, and the run
// values come last. The pointers lead into the given data, so they show later growth as well.
std::vector<const AlignedArray*> arraysOf(const StorageData& data) {
    return {&data.positions, &data.secondVectors, &data.heightAxes, &data.fourthVectors, &data.runValues};
}

// The run carries the address of the parameters. A defaulted argument is a temporary that lives
// until the end of the caller's full expression, so the address is good for this call only.
void appendRun(IPeloUnknown& storage, const std::vector<Fieldcore::ToolpathPoint>& points,
               const Fieldcore::RunParameters& parameters = runParameters(4.0, 2.0)) {
    Fieldcore::query<IFieldcoreStorage>(storage)->appendRun(Fieldcore::ToolpathRun{points, &parameters});
}

// Every component of point i differs from all others: vector v, component c of point i is i * 100 + v * 10 +
// c.
std::vector<Fieldcore::ToolpathPoint> numberedPoints(std::uint64_t count) {
    std::vector<Fieldcore::ToolpathPoint> points(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        // Fixes the vector numbers: 0 position, 1 second, 2 height axis, 3 fourth. Point 2, height
        // axis, y is therefore 2 * 100 + 2 * 10 + 1 = 221. The values are small whole numbers,
        // which float holds exactly, so tests can compare with ==.
        Fieldcore::Vector3* vectors[] = {&points[i].position, &points[i].second, &points[i].heightAxis,
                                         &points[i].fourth};
        for (int v = 0; v < 4; ++v) {
            const double base = static_cast<double>(i) * 100.0 + v * 10.0;
            *vectors[v] = {base, base + 1.0, base + 2.0};
        }
    }
    return points;
}

// A requested capacity and the capacity, in elements, that each backend should allocate for it.
struct HintCase {
    std::int64_t hint;
    std::int64_t cpuCapacity;
    std::int64_t planeCapacity;
};

TEST(StorageCreation, HintRoundsUpToWholeBlocks) {
    // Rounding goes up to the next multiple of the block, so -15 becomes 0 rather than -16 and
    // gives an empty storage. A hint of 20 needs two plane blocks, 32, but still fits in one CPU
    // block.
    const HintCase cases[] = {{-(kPlaneBlock - 1), 0, 0},
                              {-1, 0, 0},
                              {0, 0, 0},
                              {1, kCpuBlock, 16},
                              {16, kCpuBlock, 16},
                              {20, kCpuBlock, 32},
                              {kCpuBlock, kCpuBlock, kCpuBlock},
                              {kCpuBlock + 1, 2 * kCpuBlock, kCpuBlock + 16}};
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.hint);
        for (auto [backend, capacity] : {std::pair{Fieldcore::Backend::X64, c.cpuCapacity},
                                         std::pair{Fieldcore::Backend::OpenCL, c.planeCapacity}}) {
            std::unique_ptr<IPeloUnknown> storage = Fieldcore::createPlatformSpecificStorage(backend, c.hint);
            const StorageData& data = dataOf(*storage);
            for (const AlignedArray* array : arraysOf(data)) {
                EXPECT_EQ(array->capacity, capacity);
                EXPECT_EQ(array->size, 0);
                // The allocation made at creation does not count as a reallocation; the growth
                // tests rely on counting from zero.
                EXPECT_EQ(array->reallocations, 0u);
                // Holds for a null pointer too, whose address 0 is a multiple of any alignment, so
                // the zero-capacity cases need no exception.
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array->data) % Fieldcore::kVectorBytes, 0u);
            }
            // Reserved capacity does not make a storage non-empty; appended runs do.
            EXPECT_TRUE(Fieldcore::query<IFieldcoreStorage>(*storage)->isEmpty());
        }
    }
}

TEST(StorageCreation, NegativeOrTooLargeCapacitiesThrowBadAlloc) {
    // -kCpuBlock is already a whole multiple, so rounding up leaves it negative, unlike -15 above.
    // The largest hint would overflow while being rounded up. 2^62 elements of three 4-byte floats
    // wrap to 0 bytes in 64 bits, so an unchecked product would look like a tiny request. 2^58
    // elements make 3 * 2^60 bytes, which still fits a signed 64-bit integer and must be refused
    // all the same.
    const std::int64_t hints[] = {-kCpuBlock,
                                  -kCpuBlock - 1,
                                  std::numeric_limits<std::int64_t>::min(),
                                  std::numeric_limits<std::int64_t>::max(),
                                  std::int64_t{1} << 62,
                                  std::int64_t{1} << 58};
    for (std::int64_t hint : hints) {
        for (Fieldcore::Backend backend : {Fieldcore::Backend::X64, Fieldcore::Backend::OpenCL}) {
            EXPECT_THROW(Fieldcore::createPlatformSpecificStorage(backend, hint), std::bad_alloc) << hint;
        }
    }
}

TEST(StorageCreation, FailedAllocationFreesTheArraysAlreadyMade) {
    // One round for each of the five arrays in arraysOf, so that creation is interrupted with zero
    // to four arrays already made.
    for (std::int64_t failing = 0; failing < 5; ++failing) {
        AllocationFailure failure(failing);
        EXPECT_THROW(Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend::X64, 10), std::bad_alloc);
    }
}

// The runs are point counts appended in order; capacity, size and reallocations are what each
// array should show after the last one.
struct GrowthCase {
    const char* name;
    std::int64_t hint;
    std::vector<std::uint64_t> runs;
    std::int64_t capacity;
    std::int64_t size;
    std::uint64_t reallocations;
};

TEST(StorageGrowth, DoublesPastTheNeededSize) {
    const std::int64_t b = kCpuBlock;
    // Growth happens when the start of the run plus its unpadded count exceeds the capacity, and
    // then doubles until the capacity is greater than that need. In "grows twice", the second run
    // needs 2b and gets 4b; the third needs 2b + 2b + 1 = 4b + 1 and gets 8b, while its padding to
    // 3b brings the size to 5b. A run that ends exactly at the capacity causes no growth.
    const GrowthCase cases[] = {
        {"empty storage, short run", 0, {10}, b, b, 1},
        {"empty storage, run of one block", 0, {B}, 2 * b, b, 1},
        {"run that fits", b, {B}, b, b, 0},
        {"full block, then one point", b, {B, 1}, 2 * b, 2 * b, 1},
        {"full block, then a block", b, {B, B}, 4 * b, 2 * b, 1},
        {"grows twice", b, {B, B, 2 * B + 1}, 8 * b, 5 * b, 2},
        {"fills the capacity exactly", b, {B, B, 2 * B}, 4 * b, 4 * b, 1},
        {"empty run on an empty storage", 0, {0}, 0, 0, 0},
        {"one point", 0, {1}, b, b, 1},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IPeloUnknown> storage =
            Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend::X64, c.hint);
        for (std::uint64_t count : c.runs) {
            appendRun(*storage, pointsAlongX(count));
        }
        // The five arrays grow together, so a capacity or count that differs in one of them means
        // they have fallen out of step.
        for (const AlignedArray* array : arraysOf(dataOf(*storage))) {
            EXPECT_EQ(array->capacity, c.capacity);
            EXPECT_EQ(array->size, c.size);
            EXPECT_EQ(array->reallocations, c.reallocations);
        }
    }
}

TEST(StorageGrowth, CapacityRuleAndItsLimit) {
    struct Case {
        std::int64_t capacity, need, expected;
    };
    // Doubling starts from the current capacity, or from one block of 64 when there is none, and
    // stops at the first value strictly above the need. From 128 with a need of 1000 it passes 256
    // and 512 and stops at 1024. A need of 64 at capacity 64 gives 128, because equal is not
    // enough.
    const Case cases[] = {{0, 10, 64},    {0, 63, 64},   {0, 64, 128},     {64, 65, 128},
                          {64, 128, 256}, {64, 64, 128}, {128, 1000, 1024}};
    for (const Case& c : cases) {
        AlignedArray array;
        array.capacity = c.capacity;
        EXPECT_EQ(array.grownCapacity(c.need, 64, Fieldcore::kFloat3Bytes), c.expected)
            << c.capacity << " " << c.need;
    }
    AlignedArray huge;
    huge.capacity = std::int64_t{1} << 60; // 3 x 2^61 does not fit below 2^62
    EXPECT_THROW(huge.grownCapacity(huge.capacity + 1, 64, Fieldcore::kFloat3Bytes), std::bad_alloc);
    // Just inside the limit: doubling gives 2^60, and 3 x 2^60 is below 2^62. The call computes a
    // capacity without reserving memory, which is why such sizes can be tested.
    huge.capacity = (std::int64_t{1} << 59);
    EXPECT_EQ(huge.grownCapacity(huge.capacity + 1, 64, Fieldcore::kFloat3Bytes), std::int64_t{1} << 60);
}

// The block layout's positions, written out: a block holds B values of each component in turn.
TEST(StorageLayout, BlockAccessorsFindEachComponentOfEachElement) {
    using Fieldcore::CpuLayout;
    struct Case {
        std::uint64_t components, element, component, floatIndex;
    };
    // The index is (element / B) * components * B + component * B + element % B. For three
    // components, element 2 * B + 5 and component 1 this is 6 * B + B + 5 = 7 * B + 5.
    const Case cases[] = {
        {3, 0, 0, 0},
        {3, 1, 0, 1},
        {3, 0, 1, B},
        {3, 0, 2, 2 * B},
        {3, B - 1, 2, 3 * B - 1},
        {3, B, 0, 3 * B},
        {3, B + 1, 2, 5 * B + 1},
        {3, 2 * B + 5, 1, 7 * B + 5},
        {2, B - 1, 1, 2 * B - 1},
        {2, B + 3, 0, 2 * B + 3},
        {2, B + 3, 1, 3 * B + 3},
        {1, 0, 0, 0},
        {1, 3 * B + 4, 0, 3 * B + 4},
    };
    // The component count is a template argument, so a count known only at run time has to pick
    // its instantiation through a switch. The default branch serves the cases with three
    // components.
    const auto floatIndex = [](const Case& c) {
        switch (c.components) {
        case 1:
            return CpuLayout::floatIndex<1>(c.element, c.component);
        case 2:
            return CpuLayout::floatIndex<2>(c.element, c.component);
        default:
            return CpuLayout::floatIndex<3>(c.element, c.component);
        }
    };
    for (const Case& c : cases) {
        EXPECT_EQ(floatIndex(c), c.floatIndex)
            << c.components << " components, element " << c.element << " component " << c.component;
    }
    // The floats in one block, which is also the distance from one block to the next.
    EXPECT_EQ(CpuLayout::blockFloats<3>, 3 * B);
    EXPECT_EQ(CpuLayout::blockFloats<2>, 2 * B);
    EXPECT_EQ(CpuLayout::blockFloats<1>, B);
}

TEST(StorageLayout, BlockLayoutPlacesEveryComponentAndZeroesPadding) {
    std::unique_ptr<IPeloUnknown> storage =
        Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend::X64, 0);
    appendRun(*storage, numberedPoints(3)); // grows to B, then again below
    appendRun(*storage, numberedPoints(B + 2), runParameters(0.7, 0.3, 0.1));
    const StorageData& data = dataOf(*storage);
    // Stops the test here if a record is missing, since the lines below index both runs.
    ASSERT_EQ(data.runs.size(), 2u);
    EXPECT_EQ(data.runs[0].start, 0u);
    EXPECT_EQ(data.runs[0].paddedCount, B);
    EXPECT_EQ(data.runs[0].count, 3u);
    EXPECT_EQ(data.runs[1].start, B);
    EXPECT_EQ(data.runs[1].paddedCount, 2 * B);
    EXPECT_EQ(data.runs[1].count, B + 2);
    EXPECT_EQ(data.positions.size, 3 * kCpuBlock);
    // The second run starts at B and has B + 2 points, so the need is 2 * B + 2. Doubling from B
    // passes 2 * B, which is too small, and ends at 4 * B.
    EXPECT_EQ(data.positions.capacity, 4 * kCpuBlock);

    const std::vector<const AlignedArray*> vectors = {&data.positions, &data.secondVectors, &data.heightAxes,
                                                      &data.fourthVectors};
    for (const RunRecord& run : data.runs) {
        // k counts within the run because numberedPoints restarts at 0 for each run, while element
        // counts across the whole storage. Elements from run.count up to paddedCount are padding
        // and must read as zero.
        for (std::uint64_t k = 0; k < run.paddedCount; ++k) {
            const std::uint64_t element = run.start + k;
            for (std::uint64_t component = 0; component < 3; ++component) {
                for (int v = 0; v < 4; ++v) {
                    const float expected =
                        k < run.count ? static_cast<float>(k * 100 + v * 10 + component) : 0.0f;
                    ASSERT_EQ(blockElement(*vectors[v], element, component), expected)
                        << "array " << v << " element " << element << " component " << component;
                }
            }
        }
    }
    const float second[3] = {0.7f, 0.3f, 0.1f};
    // The second run fills elements B to 3 * B - 1. Its points end before B + (B + 2) = 2 * B + 2,
    // and the run values are zeroed beyond that just like the vectors. Each point has its own copy
    // of the run's values.
    for (std::uint64_t element = B; element < 3 * B; ++element) {
        for (std::uint64_t component = 0; component < 3; ++component) {
            const float expected = element < 2 * B + 2 ? second[component] : 0.0f;
            ASSERT_EQ(blockElement(data.runValues, element, component), expected) << element;
        }
    }
    EXPECT_EQ(blockElement(data.runValues, 0, 0), 4.0f);
    EXPECT_EQ(blockElement(data.runValues, 2, 1), 2.0f);
    EXPECT_EQ(blockElement(data.runValues, 3, 0), 0.0f);
}

TEST(StorageLayout, PlaneLayoutPlacesEveryComponentAndMovesPlanesOnGrowth) {
    std::unique_ptr<IPeloUnknown> storage =
        Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend::OpenCL, 20);
    appendRun(*storage, numberedPoints(5));
    const StorageData& data = dataOf(*storage);
    EXPECT_EQ(data.heightAxes.capacity, 32);
    EXPECT_EQ(data.heightAxes.size, 16);
    ASSERT_EQ(data.runs.size(), 1u);
    EXPECT_EQ(data.runs[0].start, 0u);
    EXPECT_EQ(data.runs[0].paddedCount, 16u);
    EXPECT_EQ(data.runs[0].count, 5u);
    EXPECT_EQ(data.heightAxes.data[32 + 2], 221.0f); // point 2, height axis (vector 2), y

    // Component c of element i lies at c * capacity + i, so the position depends on the capacity.
    // When that goes from 32 to 64, the y plane moves from float 32 to 64 and the z plane from 64
    // to 128. The lambda reads the data pointers anew on each call, so it also works after the
    // arrays have been replaced.
    const auto checkFirstRun = [&](std::int64_t capacity) {
        const std::vector<const AlignedArray*> vectors = {&data.positions, &data.secondVectors,
                                                          &data.heightAxes, &data.fourthVectors};
        for (std::uint64_t i = 0; i < 16; ++i) {
            for (std::uint64_t component = 0; component < 3; ++component) {
                for (int v = 0; v < 4; ++v) {
                    const float expected = i < 5 ? static_cast<float>(i * 100 + v * 10 + component) : 0.0f;
                    ASSERT_EQ(vectors[v]->data[component * capacity + i], expected) << v << " " << i;
                }
                const float runValues[3] = {4.0f, 2.0f, 0.0f};
                ASSERT_EQ(data.runValues.data[component * capacity + i], i < 5 ? runValues[component] : 0.0f);
            }
        }
    };
    checkFirstRun(32);
    // The run starts at 16 and needs 16 + 30 = 46 elements, more than 32, so the capacity doubles
    // to 64. Padding 30 points to 32 makes the size 48.
    appendRun(*storage, numberedPoints(30));
    EXPECT_EQ(data.positions.capacity, 64);
    EXPECT_EQ(data.positions.size, 48);
    EXPECT_EQ(data.positions.reallocations, 1u);
    checkFirstRun(64);
    EXPECT_EQ(data.fourthVectors.data[2 * 64 + 16 + 29], 2932.0f); // second run, point 29, z
    EXPECT_EQ(data.fourthVectors.data[2 * 64 + 16 + 30], 0.0f);
}

TEST(StorageLayout, RunValuesAreRoundedToNearestFloat) {
    std::unique_ptr<IPeloUnknown> storage =
        Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend::X64, 1);
    appendRun(*storage, pointsAlongX(1), runParameters(1.0 / 3.0, 2.0 / 3.0, 0.1));
    const AlignedArray& values = dataOf(*storage).runValues;
    // With a single element, component c is at float c * B, so these three reads see the three run
    // values of point 0.
    EXPECT_EQ(values.data[0], static_cast<float>(1.0 / 3.0));
    EXPECT_EQ(values.data[B], static_cast<float>(2.0 / 3.0));
    EXPECT_EQ(values.data[2 * B], 0.1f);
}

TEST(StorageRuns, OnePointAdvancesByABlockAndAnEmptyRunByNothing) {
    for (Fieldcore::Backend backend : {Fieldcore::Backend::X64, Fieldcore::Backend::OpenCL}) {
        const std::int64_t block = Fieldcore::getNativeAlignment(backend);
        std::unique_ptr<IPeloUnknown> storage = Fieldcore::createPlatformSpecificStorage(backend, 0);
        appendRun(*storage, {});
        // An empty run takes no elements but still adds a record, and isEmpty goes by the records.
        EXPECT_FALSE(Fieldcore::query<IFieldcoreStorage>(*storage)->isEmpty());
        appendRun(*storage, pointsAlongX(1));
        appendRun(*storage, {});
        const StorageData& data = dataOf(*storage);
        EXPECT_EQ(data.positions.size, block);
        ASSERT_EQ(data.runs.size(), 3u);
        EXPECT_EQ(data.runs[0].start, 0u);
        EXPECT_EQ(data.runs[0].paddedCount, 0u);
        EXPECT_EQ(data.runs[1].paddedCount, static_cast<std::uint64_t>(block));
        EXPECT_EQ(data.runs[2].start, static_cast<std::uint64_t>(block));
        EXPECT_EQ(data.runs[2].count, 0u);
    }
}

TEST(StorageMarks, RecordTheRunCountAtEachMark) {
    std::unique_ptr<IPeloUnknown> storage =
        Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend::X64, 0);
    auto* appender = Fieldcore::query<IFieldcoreStorage>(*storage);
    appender->markBoundary();
    for (int i = 0; i < 3; ++i) {
        appendRun(*storage, pointsAlongX(2));
    }
    appender->markBoundary();
    appender->markBoundary();
    // A mark stores the number of runs so far, not points or elements. A mark before the first run
    // gives 0, and two marks in a row are both kept.
    EXPECT_EQ(dataOf(*storage).marks, (std::vector<std::uint64_t>{0, 3, 3}));
}

// Everything a caller can observe of a storage: records, data addresses and the floats in use.
struct StorageSnapshot {
    std::vector<std::int64_t> records;
    std::vector<const float*> addresses;
    std::vector<float> floats;
    std::vector<std::uint64_t> runs;
    friend bool operator==(const StorageSnapshot&, const StorageSnapshot&) = default;
};

// The layout has to be the one the storage was built with, since it turns element and component
// into a float position.
template <class Layout> StorageSnapshot snapshot(const StorageData& data) {
    StorageSnapshot result;
    for (const AlignedArray* array : arraysOf(data)) {
        result.records.insert(result.records.end(), {array->capacity, array->size,
                                                     static_cast<std::int64_t>(array->reallocations)});
        // Comparing addresses catches an array that was swapped for a new one with identical
        // contents.
        result.addresses.push_back(array->data);
        // Stops at size, not capacity: elements past the size belong to no run and are not part of
        // the comparison.
        for (std::int64_t i = 0; i < array->size; ++i) {
            for (std::uint64_t component = 0; component < 3; ++component) {
                result.floats.push_back(array->data[Layout::float3Index(i, component, array->capacity)]);
            }
        }
    }
    for (const RunRecord& run : data.runs) {
        result.runs.insert(result.runs.end(), {run.start, run.paddedCount, run.count});
    }
    return result;
}

template <class Layout> void expectFailedGrowthLeavesStorageAsItWas(Fieldcore::Backend backend) {
    std::unique_ptr<IPeloUnknown> storage = Fieldcore::createPlatformSpecificStorage(backend, 1);
    appendRun(*storage, numberedPoints(3));
    const StorageData& data = dataOf(*storage);
    // Three points are padded to a whole block, which fills the capacity of one block. A further
    // run of that many points therefore has to grow all five arrays, and each round fails at a
    // different one.
    const std::uint64_t overflowing = static_cast<std::uint64_t>(data.positions.capacity);
    for (std::int64_t failing = 0; failing < 5; ++failing) {
        SCOPED_TRACE(failing);
        const StorageSnapshot before = snapshot<Layout>(data);
        {
            AllocationFailure failure(failing);
            EXPECT_THROW(appendRun(*storage, numberedPoints(overflowing)), std::bad_alloc);
        }
        // A growth that fails at a later array must not have switched the earlier ones to their
        // new memory.
        EXPECT_EQ(snapshot<Layout>(data), before);
    }
    appendRun(*storage, numberedPoints(overflowing));
    EXPECT_EQ(data.runs.size(), 2u);
    // The successful append counts as the first reallocation, so the five failed attempts left no
    // trace in the counter.
    EXPECT_EQ(data.positions.reallocations, 1u);
}

TEST(StorageFailures, FailedGrowthLeavesTheStorageAsItWas) {
    expectFailedGrowthLeavesStorageAsItWas<Fieldcore::CpuLayout>(Fieldcore::Backend::X64);
    expectFailedGrowthLeavesStorageAsItWas<Fieldcore::PartModelParametersOpenCL::StorageLayout>(
        Fieldcore::Backend::OpenCL);
}

TEST(StorageFailures, RunWithPointsButNoParametersIsRefused) {
    std::unique_ptr<IPeloUnknown> storage =
        Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend::X64, 0);
    auto* appender = Fieldcore::query<IFieldcoreStorage>(*storage);
    EXPECT_THROW(appender->appendRun(Fieldcore::ToolpathRun{pointsAlongX(2), nullptr}),
                 std::invalid_argument);
    EXPECT_TRUE(appender->isEmpty());
    // The refusal comes before any growth, so the storage has not even reserved memory.
    EXPECT_EQ(dataOf(*storage).positions.capacity, 0);
    appender->appendRun(Fieldcore::ToolpathRun{{}, nullptr}); // an empty run reads no parameters
    EXPECT_FALSE(appender->isEmpty());
}

TEST(StorageFailures, OpenClStorageCannotBeFinalizedAndKeepsItsRuns) {
    std::unique_ptr<IPeloUnknown> storage =
        Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend::OpenCL, 0);
    appendRun(*storage, pointsAlongX(5));
    EXPECT_THROW(finalizeStorage(*storage), std::runtime_error);
    EXPECT_FALSE(Fieldcore::query<IFieldcoreStorage>(*storage)->isEmpty());
    EXPECT_EQ(dataOf(*storage).positions.size, 16);
}

TEST(StorageFailures, SpentStorageRefusesRunsAndFinalize) {
    std::unique_ptr<IPeloUnknown> storage = makeCpuStorage({TestRun{pointsAlongX(3)}});
    Fieldcore::query<IFieldcoreStorage>(*storage)->markBoundary();
    // Finalizing moves the contents out into the model and leaves the storage object spent: null
    // data, and -1 as both capacity and size. The reallocation count stays at its earlier value.
    std::unique_ptr<IPeloUnknown> model = finalizeStorage(*storage);
    auto* appender = Fieldcore::query<IFieldcoreStorage>(*storage);
    const StorageData& data = dataOf(*storage);
    const auto expectSpent = [&] {
        EXPECT_TRUE(appender->isEmpty());
        EXPECT_TRUE(data.marks.empty());
        for (const AlignedArray* array : arraysOf(data)) {
            EXPECT_EQ(array->data, nullptr);
            EXPECT_EQ(array->capacity, -1);
            EXPECT_EQ(array->size, -1);
            EXPECT_EQ(array->reallocations, 1u);
        }
    };
    expectSpent();
    EXPECT_THROW(appendRun(*storage, pointsAlongX(2)), std::bad_alloc);
    // A fresh storage accepts an empty run, but a spent one refuses even that.
    EXPECT_THROW(appendRun(*storage, {}), std::bad_alloc);
    EXPECT_THROW(finalizeStorage(*storage), std::bad_alloc);
    // The refused calls must leave the spent state unchanged.
    expectSpent();
}

} // namespace
