// The part model's accounting: byte totals with the fixed record size, growth count, points, runs and marks.
#include "PartModelFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace FieldcoreTest;

// Fixed part of every byte total below: a model without points uses exactly this much, and the
// array, run and mark terms are added on top.
constexpr std::uint64_t kRecordBytes = 248;

// The root owns the model, while the other two pointers are borrowed from it through query and are
// valid only as long as root lives. Moving a Model is fine, since the object behind root keeps its
// address.
struct Model {
    std::unique_ptr<IPeloUnknown> root;
    IFieldcoreStorageAllocationTrackable* bytes;
    IFieldcoreStorageNCICountable* counts;
};

// Sets the marks before finalizing, then drops the storage on return, so the tests read a model
// that has outlived the storage it came from.
Model build(const std::vector<TestRun>& runs, std::int64_t hint, int marks) {
    std::unique_ptr<IPeloUnknown> storage = makeCpuStorage(runs, hint);
    for (int i = 0; i < marks; ++i) {
        Fieldcore::query<IFieldcoreStorage>(*storage)->markBoundary();
    }
    Model model{finalizeStorage(*storage), nullptr, nullptr};
    model.bytes = Fieldcore::query<IFieldcoreStorageAllocationTrackable>(*model.root);
    model.counts = Fieldcore::query<IFieldcoreStorageNCICountable>(*model.root);
    return model;
}

TEST(PartModelCounters, EmptyStorageCountsOnlyItsRecordAndReservedCapacity) {
    for (std::int64_t hint : {std::int64_t{0}, std::int64_t{100}}) {
        Model model = build({}, hint, 0);
        // Rounds the hint up to a multiple of B. With B = 32, a hint of 100 gives (100 + 31) / 32
        // = 4, so 128, and a hint of 0 stays 0.
        const std::uint64_t capacity = (static_cast<std::uint64_t>(hint) + B - 1) / B * B;
        EXPECT_EQ(model.bytes->getUsedBytes(), kRecordBytes);
        EXPECT_EQ(model.bytes->getReservedBytes(), kRecordBytes + 12 * 5 * capacity);
        EXPECT_EQ(model.bytes->getReallocationCount(), 0u);
        EXPECT_EQ(model.counts->getPointCount(), 0u);
        EXPECT_EQ(model.counts->getRunCount(), 0u);
        EXPECT_EQ(model.counts->getMarkCount(), 0u);
    }
}

TEST(PartModelCounters, OneRunWithinTheInitialCapacity) {
    Model model = build({TestRun{pointsAlongX(10)}}, static_cast<std::int64_t>(B), 0);
    // Ten points are charged as B, because the arrays are filled up to a whole multiple of B. With
    // B = 32 the sum is 248 + 1920 + 1920 + 256 + 256 + 24 = 4624.
    const std::uint64_t used = kRecordBytes + 12 * 5 * B + 12 * 5 * B + 8 * B + 4 * 2 * B + 24 * 1;
    EXPECT_EQ(model.bytes->getUsedBytes(), used);
    EXPECT_EQ(model.bytes->getReservedBytes(), used); // the run list reserved exactly one entry
    EXPECT_EQ(model.bytes->getReallocationCount(), 0u);
    EXPECT_EQ(model.counts->getPointCount(), 10u);
    EXPECT_EQ(model.counts->getRunCount(), 1u);
}

TEST(PartModelCounters, EmptyAndOnePointRunsCountAsRunsButAddNoSegment) {
    Model model = build({TestRun{pointsAlongX(4)}, TestRun{{}}, TestRun{pointsAlongX(1)}}, 0, 2);
    EXPECT_EQ(model.counts->getRunCount(), 3u);
    EXPECT_EQ(model.counts->getPointCount(), 5u);
    EXPECT_EQ(model.counts->getMarkCount(), 2u);
    // A run of n points gives n - 1 segments and an empty run gives none, so the total is 3 + 0 +
    // 0.
    EXPECT_EQ(cpuPartModel(*model.root).segmentArrays().segmentCount, 3u);
}

struct GrowthCase {
    std::int64_t hint;
    std::vector<std::uint64_t> runs;
    std::uint64_t reallocations;
};

TEST(PartModelCounters, ReservedMinusUsedIsTheStoragesSpareRoom) {
    // The runs B, 1 and 3 * B need 5 * B once rounded up, which fits a hint of 8 * B without
    // growth. Empty runs cause no growth either.
    const GrowthCase cases[] = {{0, {10}, 1},
                                {0, {B, 1, 3 * B}, 2},
                                {static_cast<std::int64_t>(8 * B), {B, 1, 3 * B}, 0},
                                {0, {0, 0, 1}, 1},
                                {1000, {}, 0}};
    for (const GrowthCase& c : cases) {
        std::vector<TestRun> runs;
        for (std::uint64_t count : c.runs) {
            runs.push_back(TestRun{pointsAlongX(count)});
        }
        for (int marks : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message()
                         << "hint " << c.hint << ", " << c.runs.size() << " runs, " << marks << " marks");
            Model model = build(runs, c.hint, marks);
            const Fieldcore::StorageData& data = cpuPartModel(*model.root).storageData();
            const std::uint64_t spare =
                static_cast<std::uint64_t>(data.positions.capacity - data.positions.size);
            const std::uint64_t spareRuns = data.runs.capacity() - data.runs.size();
            const std::uint64_t spareMarks = data.marks.capacity() - data.marks.size();
            // Only the positions, the run list and the mark list carry spare room into the total;
            // the other arrays are charged at their exact size.
            EXPECT_EQ(model.bytes->getReservedBytes() - model.bytes->getUsedBytes(),
                      12 * 5 * spare + 24 * spareRuns + 8 * spareMarks);
            const std::uint64_t n = static_cast<std::uint64_t>(data.positions.size);
            EXPECT_EQ(model.bytes->getUsedBytes(),
                      kRecordBytes + 12 * 10 * n + 8 * n + 4 * 2 * n + 24 * c.runs.size() + 8 * marks);
            EXPECT_EQ(model.bytes->getReallocationCount(), c.reallocations);
            EXPECT_EQ(model.counts->getMarkCount(), static_cast<std::uint64_t>(marks));
        }
    }
}

} // namespace
