/*
 * Joins the mesher to the distance kernel and the pool through two callbacks, one filling a grid
 * row of a slice, the other running the mesher's tasks.
 */
#include "PoolExtraction.h"

#include "DistanceKernel.h"

namespace Fieldcore {

TriangleMesh extractOnPool(ThreadPoolEvaluator& pool, const SegmentArrays& segments,
                           const IsosurfaceGrid& grid) {
    // Both callbacks capture this call's parameters by reference, so neither may be called after
    // it returns.
    return extractIsosurfaceOverlapped(
        grid,
        [&segments, &grid](float* slice, const std::array<float, 3>& corner, std::uint64_t row) {
            evaluateGridRow(segments, slice, grid.columns, grid.step, corner.data(), row, true);
        },
        [&pool](std::uint64_t count, void (*task)(void*, std::uint64_t), void* context) {
            pool.runTasks(count, task, context);
        },
        meshingBands(pool.workerCount() + 1)); // the workers and this thread
}

} // namespace Fieldcore
