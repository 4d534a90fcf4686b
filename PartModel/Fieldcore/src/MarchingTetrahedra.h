// The isosurface extractor of a part model: samples the model's distance field slice by slice on the model's
// pool and triangulates the zero set by marching tetrahedra. It points to the model without owning it; the
// model must outlive it, and extractions on extractors of one model must not overlap (the pool runs one job).
#pragma once

#include "Fieldcore/Fieldcore.h"
#include "Implements.h"
#include "TetrahedraMesher.h"
#include "ThreadPoolEvaluator.h"

template <class PartModel> class MarchingTetrahedra final : public Implements<IFieldcoreIsosurfaceExtractor> {
public:
    explicit MarchingTetrahedra(PartModel& model) : model_(&model) {}

    TriangleMesh extract(const std::array<double, 3>& origin, const std::array<double, 3>& halfExtent,
                         double cellSize) override {
        const Fieldcore::IsosurfaceGrid grid = Fieldcore::makeIsosurfaceGrid(origin, halfExtent, cellSize);
        Fieldcore::ThreadPoolEvaluator& pool = model_->pool();
        return Fieldcore::extractIsosurface(
            grid,
            [this, &grid, &pool](float* output, const std::array<float, 3>& corner) {
                pool.submitMeshingSlice(&model_->segments(), grid.columns, grid.rows, output, grid.step,
                                        corner.data());
                pool.wait();
            },
            [&pool](std::uint64_t count, void (*task)(void*, std::uint64_t), void* context) {
                pool.runTasks(count, task, context);
            },
            Fieldcore::meshingBands(pool.workerCount() + 1)); // the workers and this thread
    }

private:
    PartModel* model_;
};
