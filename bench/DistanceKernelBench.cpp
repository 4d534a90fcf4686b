// Kernel throughput on one core, in point-segment evaluations per second, against the double-precision scalar
// reference on the same beads. The segments fit the first-level cache, so the figure is the arithmetic rate.
#include "DistanceKernel.h"
#include "HandBuiltSegments.h"
#include "ScalarBeadDistance.h"
#include "Simd.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using Fieldcore::kBlockSize;

// An iteration covers 256 points x 4 blocks x kBlockSize segments in all three benchmarks, so
// their rates compare directly.
constexpr std::uint64_t kBlocks = 4;
constexpr std::size_t kPoints = 256;

// The fixed seed gives each benchmark the same beads, although each builds its own set.
FieldcoreTest::HandBuiltSegments benchBeads() {
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> position(-10, 10), step(-2, 2), tilt(-0.3f, 0.3f), size(0.5f, 3);
    FieldcoreTest::HandBuiltSegments segments(kBlocks * kBlockSize);
    for (std::uint64_t k = 0; k < kBlocks * kBlockSize; ++k) {
        const FieldcoreTest::Float3 from{position(random), position(random), position(random)};
        // Start and end share their z, so the segments lie flat; the two tilted vectors have z = 1
        // and are not normalised here.
        segments.setBead(k, from, {from.x + step(random), from.y + step(random), from.z}, {tilt(random), 0, 1},
                         {0, tilt(random), 1}, size(random), size(random));
    }
    return segments;
}

// The range of 12 reaches the beads' farthest ends: a start of at most 10 plus a step of at most
// 2.
std::vector<FieldcoreTest::Float3> benchPoints() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-12, 12);
    std::vector<FieldcoreTest::Float3> points(kPoints);
    for (auto& p : points) p = {coordinate(random), coordinate(random), coordinate(random)};
    return points;
}

// Calls the kernel block by block and leaves its values in the buffer, without reducing them to
// one result per point.
void BM_Kernel(benchmark::State& state) {
    const auto segments = benchBeads();
    const auto points = benchPoints();
    alignas(Fieldcore::kVectorBytes) float values[kBlockSize];
    for (auto _ : state) {
        for (const auto& p : points) {
            for (std::uint64_t block = 0; block < kBlocks; ++block) {
                Fieldcore::evaluateSegmentBlock(segments.view(), values, p.x, p.y, p.z, block);
                // Without this the compiler could drop evaluations whose values nobody reads.
                benchmark::DoNotOptimize(values);
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints * kBlocks * kBlockSize));
}
BENCHMARK(BM_Kernel);

// Uses the same beads, points and item count as BM_Kernel but goes through evaluateField, which
// takes all blocks in one call per point, so the two rates show what the reduction costs.
void BM_FieldReduction(benchmark::State& state) {
    const auto segments = benchBeads();
    const auto points = benchPoints();
    for (auto _ : state) {
        for (const auto& p : points) benchmark::DoNotOptimize(Fieldcore::evaluateField(segments.view(), p.x, p.y, p.z));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints * kBlocks * kBlockSize));
}
BENCHMARK(BM_FieldReduction);

void BM_ScalarReference(benchmark::State& state) {
    const auto segments = benchBeads();
    const auto points = benchPoints();
    // Filled before the timed loop, so converting the segments does not count against the scalar
    // rate.
    std::vector<FieldcoreTest::ScalarSegment> scalar;
    for (std::uint64_t k = 0; k < segments.view().segmentCount; ++k) {
        scalar.push_back(FieldcoreTest::scalarSegmentOf(segments.view(), k));
    }
    for (auto _ : state) {
        for (const auto& p : points) {
            for (const auto& s : scalar) benchmark::DoNotOptimize(FieldcoreTest::scalarBeadDistance(s, p.x, p.y, p.z));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kPoints * scalar.size()));
}
BENCHMARK(BM_ScalarReference);

} // namespace

BENCHMARK_MAIN();
