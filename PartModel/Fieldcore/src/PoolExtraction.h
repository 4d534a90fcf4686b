// The part model's extraction on its pool: slices for the mesher, evaluated row by row in the same jobs that
// mesh the slab below them in bands.
#pragma once

#include "SegmentArrays.h"
#include "TetrahedraMesher.h"
#include "ThreadPoolEvaluator.h"

namespace Fieldcore {

TriangleMesh extractOnPool(ThreadPoolEvaluator& pool, const SegmentArrays& segments,
                           const IsosurfaceGrid& grid);

} // namespace Fieldcore
