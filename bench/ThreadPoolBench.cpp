// Grid evaluation: evaluateSlice on the caller's thread against the pool at 1, 2, 4, 8 and all hardware
// threads, on 256 rows of 128 points and 4096 segments. Rates are point-segment evaluations per second of
// wall time.
#include "AvailableProcessors.h"
#include "DistanceKernel.h"
#include "HandBuiltSegments.h"
#include "Simd.h"
#include "ThreadPoolEvaluator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr std::uint64_t kSegments = 4096;
constexpr std::uint64_t kColumns = 128;
constexpr std::uint64_t kRows = 256;
constexpr float kStep = 0.1f;

FieldcoreTest::HandBuiltSegments benchPath() {
    // Back-and-forth passes across a 12 x 12 square, one layer.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> wobble(-0.05f, 0.05f);
    FieldcoreTest::HandBuiltSegments segments(kSegments);
    for (std::uint64_t k = 0; k < kSegments; ++k) {
        const float pass = static_cast<float>(k / 64), along = static_cast<float>(k % 64);
        const FieldcoreTest::Float3 from{-6 + along * 0.1875f, -6 + pass * 0.1875f, wobble(random)};
        segments.setBead(k, from, {from.x + 0.1875f, from.y, wobble(random)}, {0, 0, 1}, {0, 0, 1}, 0.4f,
                         0.25f);
    }
    return segments;
}

void setRate(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kColumns * kRows * kSegments));
}

void BM_EvaluateSlice(benchmark::State& state) {
    const auto segments = benchPath();
    std::vector<float> output(kColumns * kRows);
    const double centre[2] = {-6.0, -12.0};
    for (auto _ : state) {
        Fieldcore::evaluateSliceGrid(segments.view(), output.data(), kColumns, kRows, 0.05, kStep, centre);
        benchmark::DoNotOptimize(output.data());
    }
    setRate(state);
}
BENCHMARK(BM_EvaluateSlice)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pool(benchmark::State& state) {
    const auto segments = benchPath();
    std::vector<float> output(kColumns * kRows);
    const float corner[3] = {-6.1f, -12.1f, 0.05f};
    Fieldcore::ThreadPoolEvaluator pool;
    pool.start(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        pool.submit(&segments.view(), kColumns, kRows, output.data(), kStep, corner);
        pool.wait();
        benchmark::DoNotOptimize(output.data());
    }
    setRate(state);
}
BENCHMARK(BM_Pool)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(static_cast<std::int64_t>(Fieldcore::availableProcessorCount()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What a job costs beyond its rows: one row per worker of a model without segments, so the rows take no time.
// The argument is the pause before each job in microseconds (not timed), the time an extraction spends
// meshing between two slices, after which idle workers have gone to sleep.
void BM_PoolJobCost(benchmark::State& state) {
    const auto pause = std::chrono::microseconds(state.range(0));
    const FieldcoreTest::HandBuiltSegments segments(0);
    Fieldcore::ThreadPoolEvaluator pool;
    pool.start(Fieldcore::availableProcessorCount());
    std::vector<float> output(pool.workerCount());
    const float corner[3] = {0, 0, 0};
    for (auto _ : state) {
        if (pause.count() > 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(pause);
            state.ResumeTiming();
        }
        pool.submit(&segments.view(), 1, pool.workerCount(), output.data(), kStep, corner);
        pool.wait();
        benchmark::DoNotOptimize(output.data());
    }
}
BENCHMARK(BM_PoolJobCost)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
