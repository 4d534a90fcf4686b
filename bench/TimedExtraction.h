// An extraction as the part model's extractor runs it, or in its former separate jobs (slices for the mesher
// on the pool, then meshing in bands on the pool), with its stages timed: wall time in the slice jobs and in
// all, and the process's processor time, from which the share of the pool's threads kept busy follows.
// Processor time counts workers that spin while they watch for the next job.
#pragma once

#include "DistanceKernel.h"
#include "PartModelParametersX64AoSoA.h"
#include "PoolExtraction.h"
#include "TetrahedraMesher.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdint>

namespace FieldcoreBench {

struct ExtractionTimes {
    double evaluationSeconds = 0.0;
    double totalSeconds = 0.0;
    double processorSeconds = 0.0;
    std::uint64_t threads = 0; // the pool's workers and the extracting thread

    void add(const ExtractionTimes& other) {
        evaluationSeconds += other.evaluationSeconds;
        totalSeconds += other.totalSeconds;
        processorSeconds += other.processorSeconds;
        threads = other.threads;
    }
    double evaluationShare() const { return evaluationSeconds / totalSeconds; }
    double busyFraction() const { return processorSeconds / (totalSeconds * static_cast<double>(threads)); }
};

inline double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Times `extract`, which returns the mesh, into `times`; its evaluationSeconds are left to `extract`.
template <class Extract>
TriangleMesh timed(Fieldcore::ThreadPoolEvaluator& pool, ExtractionTimes& times, Extract extract) {
    ExtractionTimes run;
    run.threads = pool.workerCount() + 1;
    const double processorStart = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    TriangleMesh mesh = extract(run);
    run.totalSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.processorSeconds = processorSeconds() - processorStart;
    times.add(run);
    return mesh;
}

// The extractor itself: its evaluation runs in the meshing jobs, so no evaluation time is measured apart.
inline TriangleMesh extractOnPoolTimed(Fieldcore::CpuPartModel& model, const Fieldcore::IsosurfaceGrid& grid,
                                       ExtractionTimes& times) {
    return timed(model.pool(), times, [&](ExtractionTimes&) {
        return Fieldcore::extractOnPool(model.pool(), model.segments(), grid);
    });
}

// `meshingSlices`: slices for the mesher (tiles away from the surface unevaluated) or every node's value;
// `banded`: the extractor's bands on the pool or one band on this thread.
inline TriangleMesh extractTimed(Fieldcore::CpuPartModel& model, const Fieldcore::IsosurfaceGrid& grid,
                                 bool meshingSlices, bool banded, ExtractionTimes& times) {
    Fieldcore::ThreadPoolEvaluator& pool = model.pool();
    return timed(pool, times, [&](ExtractionTimes& run) {
        return Fieldcore::extractIsosurface(
            grid,
            [&](float* output, const std::array<float, 3>& corner) {
                const auto submitted = std::chrono::steady_clock::now();
                if (meshingSlices) {
                    struct Slice {
                        const Fieldcore::SegmentArrays* segments;
                        const Fieldcore::IsosurfaceGrid* grid;
                        float* output;
                        const float* corner;
                    } slice{&model.segments(), &grid, output, corner.data()};
                    pool.runTasks(
                        grid.rows,
                        [](void* raw, std::uint64_t row) {
                            const Slice& s = *static_cast<const Slice*>(raw);
                            Fieldcore::evaluateGridRow(*s.segments, s.output, s.grid->columns, s.grid->step,
                                                       s.corner, row, true);
                        },
                        &slice);
                } else {
                    pool.submit(&model.segments(), grid.columns, grid.rows, output, grid.step, corner.data());
                    pool.wait();
                }
                run.evaluationSeconds +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - submitted).count();
            },
            [&](std::uint64_t count, void (*task)(void*, std::uint64_t), void* context) {
                pool.runTasks(count, task, context);
            },
            banded ? Fieldcore::meshingBands(pool.workerCount() + 1) : 1);
    });
}

} // namespace FieldcoreBench
