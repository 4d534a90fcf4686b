/*
 * Checks a pool of worker threads that fills a row-major grid with field values, mostly against
 * values computed on the test's own thread. A job goes through start, submit and wait, and the
 * output buffer is read after wait has returned. The segments come from hand-built arrays or from
 * a finalized part model, and results are compared for exact equality, so pool and reference must
 * form their coordinates with the same float steps. Other tests pin down refusals, empty jobs,
 * restarts and how the worker count is chosen.
 */
#include "ThreadPoolEvaluator.h"

#include "AvailableProcessors.h"
#include "DistanceKernel.h"
#include "HandBuiltSegments.h"
#include "PartModelFixture.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Fieldcore::kBlockSize;
using Fieldcore::kFieldMax;
using Fieldcore::ThreadPoolEvaluator;
using FieldcoreTest::Float3;
using FieldcoreTest::HandBuiltSegments;

// Marks output elements that nobody has written. By the bead distance formula a zig-zag bead of
// height 0.8 gives at least -0.4, so a computed value cannot be mistaken for -7.
constexpr float kOutputSentinel = -7.0f;

// A zig-zag toolpath of `count` beads around the origin.
HandBuiltSegments zigZag(std::uint64_t count) {
    HandBuiltSegments segments(count);
    // The fixed seed gives the same toolpath for the same count on each run, so a failure can be
    // repeated.
    std::mt19937 random(99);
    std::uniform_real_distribution<float> jitter(-0.5f, 0.5f);
    for (std::uint64_t k = 0; k < count; ++k) {
        // Start points spread from -8 towards 8 without reaching it: a count of 4 gives -8, -4, 0
        // and 4.
        const float x = -8 + 16 * static_cast<float>(k) / static_cast<float>(count);
        const Float3 from{x, jitter(random) * 6, jitter(random)};
        // The end lies 1.5 further along x whatever the jitter, so no bead has zero length and
        // none gets the NaN inverse length of setBead.
        const Float3 to{x + 1.5f, jitter(random) * 6, jitter(random)};
        segments.setBead(k, from, to, {0, 0, 1}, {jitter(random), 0, 1}, 1.2f, 0.8f);
    }
    // The raw pointers inside the view refer to heap arrays, which keep their addresses when the
    // object is moved, so the returned object's view stays valid.
    return segments;
}

// The sample layout of one job: corner holds the x and y of the first sample and the z shared by
// the whole grid, and step is the spacing along both x and y.
struct Grid {
    std::uint64_t columns, rows;
    float step;
    float corner[3];
};

std::vector<float> evaluateOnPool(std::size_t workers, const Fieldcore::SegmentArrays& segments,
                                  const Grid& grid) {
    ThreadPoolEvaluator pool;
    pool.start(workers);
    // One element more than the grid needs, so that a write just past the end replaces the
    // sentinel. A 7 x 3 grid uses indices 0 to 20 and index 21 is the guard.
    std::vector<float> output(grid.columns * grid.rows + 1, kOutputSentinel);
    pool.submit(&segments, grid.columns, grid.rows, output.data(), grid.step, grid.corner);
    pool.wait();
    return output;
}

TEST(ThreadPoolEvaluator, AnyWorkerCountGivesTheSingleWorkerOutput) {
    // One segment more than a full block, so the last block holds a single real lane and the rest
    // is padding, which must not affect the field.
    const HandBuiltSegments segments = zigZag(kBlockSize + 1);
    const Grid grids[] = {
        {7, 3, 0.5f, {-9, -4, 0.1f}},    // fewer rows than workers
        {5, 37, 0.25f, {-9, -4, -0.3f}}, // more rows than workers
        {1, 1, 1.0f, {0, 0, 0}},
    };
    for (const Grid& grid : grids) {
        SCOPED_TRACE(testing::Message() << grid.columns << " x " << grid.rows);
        const std::vector<float> single = evaluateOnPool(1, segments.view(), grid);
        for (std::size_t workers : {2u, 8u, 16u}) {
            // Comparing whole vectors takes in the guard element too, so an overrun that appears
            // with more workers also fails here.
            EXPECT_EQ(evaluateOnPool(workers, segments.view(), grid), single) << workers << " workers";
        }
        // Grid point (c, r): x accumulated by addition, y = corner + r * step, and the field value there.
        for (std::uint64_t r = 0; r < grid.rows; ++r) {
            float x = grid.corner[0];
            const float y = Fieldcore::gridRowCoordinate(grid.corner[1], r, grid.step);
            for (std::uint64_t c = 0; c < grid.columns; ++c) {
                EXPECT_EQ(single[r * grid.columns + c],
                          Fieldcore::evaluateField(segments.view(), x, y, grid.corner[2]))
                    << "column " << c << " row " << r;
                x = x + grid.step;
            }
        }
        EXPECT_EQ(single.back(), kOutputSentinel);
    }
}

// Jobs one after another without a pause, of changing sizes: a thread that is late for one job must neither
// claim rows of the next nor leave a row of either unwritten.
TEST(ThreadPoolEvaluator, BackToBackJobsOfChangingSizesEachGiveTheirOwnGrid) {
    const HandBuiltSegments segments = zigZag(kBlockSize + 5);
    ThreadPoolEvaluator pool;
    pool.start(6);
    std::mt19937 random(3);
    std::uniform_int_distribution<std::uint64_t> size(1, 24);
    for (int job = 0; job < 300; ++job) {
        // Braced initialisation evaluates left to right, so columns are drawn before rows and the
        // sequence of sizes is fixed by the seed. The step cycles through seven values: job 8 has
        // 8 % 7 = 1 and gets 0.51.
        const Grid grid{
            size(random), size(random), 0.5f + 0.01f * static_cast<float>(job % 7), {-6, -3, 0.25f}};
        std::vector<float> output(grid.columns * grid.rows, kOutputSentinel);
        pool.submit(&segments.view(), grid.columns, grid.rows, output.data(), grid.step, grid.corner);
        pool.wait();
        std::vector<float> expected(grid.columns);
        for (std::uint64_t row = 0; row < grid.rows; ++row) {
            // The row function repeats the pool's x accumulation. With steps such as 0.51, which
            // float cannot hold exactly, computing x as corner + c * step could round differently
            // and break the exact comparison.
            Fieldcore::evaluateFieldRow(segments.view(), expected.data(), grid.columns, grid.corner[0],
                                        Fieldcore::gridRowCoordinate(grid.corner[1], row, grid.step),
                                        grid.corner[2], grid.step);
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), output.begin() + row * grid.columns))
                << "job " << job << ", row " << row;
        }
    }
}

TEST(ThreadPoolEvaluator, EmptyGridsFinishWithoutWriting) {
    const HandBuiltSegments segments = zigZag(3);
    // No rows, no columns, and neither: in each case wait has to return although there is no
    // element to compute.
    const Grid grids[] = {{4, 0, 1, {0, 0, 0}}, {0, 5, 1, {0, 0, 0}}, {0, 0, 1, {0, 0, 0}}};
    ThreadPoolEvaluator pool;
    pool.start(4);
    for (const Grid& grid : grids) {
        std::vector<float> output(4, kOutputSentinel);
        pool.submit(&segments.view(), grid.columns, grid.rows, output.data(), grid.step, grid.corner);
        pool.wait();
        EXPECT_EQ(output, std::vector<float>(4, kOutputSentinel)) << grid.columns << " x " << grid.rows;
    }
}

TEST(ThreadPoolEvaluator, ModelWithoutSegmentsReadsFieldMax) {
    // Zero segments still leave non-null arrays, because the allocation is rounded up to at least
    // one vector.
    const HandBuiltSegments segments(0);
    const std::vector<float> output = evaluateOnPool(3, segments.view(), {4, 5, 1, {0, 0, 0}});
    // Drops the guard element and compares the 4 * 5 = 20 grid values. With no segment to lower
    // the minimum, the field keeps its starting value.
    EXPECT_EQ(std::vector<float>(output.begin(), output.end() - 1), std::vector<float>(20, kFieldMax));
}

TEST(ThreadPoolEvaluator, RefusesAJobWhileOneRuns) {
    // One worker on a grid that takes it many milliseconds: the second submission comes while it still runs.
    const HandBuiltSegments segments = zigZag(8 * kBlockSize);
    ThreadPoolEvaluator pool;
    pool.start(1);
    const float corner[3] = {-9, -4, 0};
    std::vector<float> first(64 * 64), second(4);
    pool.submit(&segments.view(), 64, 64, first.data(), 0.25f, corner);
    try {
        pool.submit(&segments.view(), 2, 2, second.data(), 1, corner);
        FAIL() << "second job accepted";
    } catch (const std::runtime_error& error) {
        // The whole text is compared, spelling included, so rewording the message in the pool
        // breaks this test.
        EXPECT_STREQ(error.what(), "Fieldcore thread pool given job when it wasn't done it's last job");
    }
    pool.wait();
    // The running job was not disturbed, and after the wait the same call is accepted.
    EXPECT_EQ(first[64 * 64 - 1], Fieldcore::evaluateField(segments.view(), -9 + 63 * 0.25f,
                                                           Fieldcore::gridRowCoordinate(-4, 63, 0.25f), 0));
    pool.submit(&segments.view(), 2, 2, second.data(), 1, corner);
    pool.wait();
    EXPECT_EQ(second[0], Fieldcore::evaluateField(segments.view(), -9, -4, 0));
}

TEST(ThreadPoolEvaluator, AcceptsAJobOnceTheLastHasFinishedWithoutAWait) {
    const HandBuiltSegments segments = zigZag(3);
    ThreadPoolEvaluator pool;
    pool.start(2);
    const float corner[3] = {0, 0, 0};
    // A null output is acceptable here because a 0 x 0 grid has no element to write.
    pool.submit(&segments.view(), 0, 0, nullptr, 1, corner);
    // Bounds the retries, so a pool that never becomes idle fails the test instead of looping
    // forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool accepted = false;
    while (!accepted && std::chrono::steady_clock::now() < deadline) {
        try {
            pool.submit(&segments.view(), 0, 0, nullptr, 1, corner);
            accepted = true;
        } catch (const std::runtime_error&) {
            // Refusal is expected while the previous job is still finishing; yielding lets the
            // workers get on with it. Only runtime_error is caught, so a logic_error would end the
            // test as a failure.
            std::this_thread::yield();
        }
    }
    EXPECT_TRUE(accepted);
    pool.wait();
}

TEST(ThreadPoolEvaluator, StartAndShutdown) {
    ThreadPoolEvaluator pool;
    // A request for zero workers is raised to one.
    pool.start(0);
    EXPECT_EQ(pool.workerCount(), 1u);
    EXPECT_THROW(pool.start(2), std::logic_error);
    pool.shutdown(); // idle workers wake, leave and are joined
    EXPECT_EQ(pool.workerCount(), 0u);
    // Shutting down a pool that has already stopped must be harmless.
    pool.shutdown();
}

// The affinity mask of the thread that asks, inherited by the workers it starts, bounds the pool.
TEST(ThreadPoolEvaluator, WorkersFollowTheAffinityMask) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    const std::size_t allowed = static_cast<std::size_t>(CPU_COUNT(&original));
    EXPECT_LE(Fieldcore::availableProcessorCount(), allowed);
    EXPECT_GE(Fieldcore::availableProcessorCount(), 1u);
    // The allowed processor numbers need not start at 0 or be adjacent: a mask of 4 and 6 gives
    // this list {4, 6}, and the restricted masks are built from its front.
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &original))
            processors.push_back(cpu);
    }
    for (std::size_t count : {std::size_t{1}, std::size_t{2}}) {
        if (count > processors.size())
            continue;
        SCOPED_TRACE(count);
        cpu_set_t restricted;
        CPU_ZERO(&restricted);
        for (std::size_t n = 0; n < count; ++n)
            CPU_SET(processors[n], &restricted);
        ASSERT_EQ(sched_setaffinity(0, sizeof restricted, &restricted), 0);
        // The checks under the restricted mask are non-fatal, so a mismatch still reaches the call
        // that restores the mask for the next round and later tests.
        EXPECT_EQ(Fieldcore::availableProcessorCount(), count);
        const auto root = FieldcoreTest::buildPartModel({});
        EXPECT_EQ(FieldcoreTest::cpuPartModel(*root).pool().workerCount(), count);
        ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    }
}

TEST(ThreadPoolEvaluator, CpuQuotaRoundsUpToWholeProcessors) {
    struct Case {
        const char* text;
        std::optional<std::size_t> processors;
    };
    // Each text is a quota followed by a period, and the result is their ratio rounded up: 250000
    // / 100000 = 2.5 gives 3, and 1000 / 100000 gives 1. An unlimited, zero, missing or malformed
    // value gives no count.
    const Case cases[] = {
        {"max 100000\n", std::nullopt},
        {"100000 100000\n", 1},
        {"150000 100000", 2},
        {"1000 100000", 1},
        {"1000000 100000", 10},
        {"250000 100000 \n", 3},
        {"0 100000", std::nullopt},
        {"100000 0", std::nullopt},
        {"", std::nullopt},
        {"12x 100000", std::nullopt},
        {"-5 100000", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fieldcore::processorsOfCpuMax(c.text), c.processors) << c.text;
    }
}

TEST(ThreadPoolEvaluator, PoolWithoutWorkersRefusesInsteadOfHanging) {
    const HandBuiltSegments segments = zigZag(1);
    ThreadPoolEvaluator pool;
    const float corner[3] = {0, 0, 0};
    float output[1];
    // The job itself is valid, a 1 x 1 grid with a real buffer, so the missing workers are what is
    // refused. The type is logic_error, unlike the runtime_error of a busy pool.
    EXPECT_THROW(pool.submit(&segments.view(), 1, 1, output, 1, corner), std::logic_error);
    // The refused job must leave nothing pending, or this wait would never return.
    pool.wait();
}

TEST(ThreadPoolEvaluator, PartModelPoolEvaluatesItsSegments) {
    FieldcoreTest::TestRun run;
    for (int i = 0; i <= 2 * static_cast<int>(kBlockSize); ++i) {
        run.points.push_back(FieldcoreTest::point(0.25 * i, std::sin(0.3 * i), -1));
    }
    const auto root = FieldcoreTest::buildPartModel({run});
    auto& model = FieldcoreTest::cpuPartModel(*root);
    auto* parameters = Fieldcore::query<IFieldcorePartModelParameters>(*root);
    EXPECT_EQ(model.pool().workerCount(), Fieldcore::availableProcessorCount());
    const Grid grid{40, 9, 0.5f, {-2, -3, 0.25f}};
    std::vector<float> output(grid.columns * grid.rows);
    model.pool().submit(&model.segments(), grid.columns, grid.rows, output.data(), grid.step, grid.corner);
    model.pool().wait();
    for (std::uint64_t r = 0; r < grid.rows; ++r) {
        float x = grid.corner[0];
        const float y = Fieldcore::gridRowCoordinate(grid.corner[1], r, grid.step);
        for (std::uint64_t c = 0; c < grid.columns; ++c) {
            // evaluatePoint reaches the same model through its interface, so this ties the pool's
            // grid output to the model's single-point answers.
            EXPECT_EQ(output[r * grid.columns + c], parameters->evaluatePoint(x, y, grid.corner[2]));
            x = x + grid.step;
        }
    }
}

} // namespace
