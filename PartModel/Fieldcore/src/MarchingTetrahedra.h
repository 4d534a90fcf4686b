// The isosurface extractor of a part model: samples the model's distance field on the model's pool
// (extractOnPool) and triangulates the zero set by marching tetrahedra. It points to the model without owning
// it; the model must outlive it, and extractions on extractors of one model must not overlap (the pool runs
// one job).
#pragma once

#include "Fieldcore/Fieldcore.h"
#include "Implements.h"
#include "PoolExtraction.h"

template <class PartModel> class MarchingTetrahedra final : public Implements<IFieldcoreIsosurfaceExtractor> {
public:
    explicit MarchingTetrahedra(PartModel& model) : model_(&model) {}

    TriangleMesh extract(const std::array<double, 3>& origin, const std::array<double, 3>& halfExtent,
                         double cellSize) override {
        return Fieldcore::extractOnPool(model_->pool(), model_->segments(),
                                        Fieldcore::makeIsosurfaceGrid(origin, halfExtent, cellSize));
    }

private:
    PartModel* model_;
};
