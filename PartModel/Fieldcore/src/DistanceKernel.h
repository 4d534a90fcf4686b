// The signed distance to swept stadium beads: negative inside, in the units of the toolpath positions. All
// arithmetic is single precision; every running minimum starts at kFieldMax, which a model without segments reads
// everywhere. A segment whose bead is undefined at the evaluated point (zero length, or a zero up vector at the
// point's parameter) reads kFieldMax in its lane, so it never puts a NaN into the field.
#pragma once

#include "SegmentArrays.h"

#include <cstdint>
#include <limits>

namespace Fieldcore {

inline constexpr float kFieldMax = std::numeric_limits<float>::max();

// Writes the distance from (x, y, z) to each of the kBlockSize segments of `block` into `out` (aligned to
// kVectorBytes). Padding lanes are written too; their values mean nothing.
void evaluateSegmentBlock(const SegmentArrays& segments, float* out, float x, float y, float z, std::uint64_t block);

// The field at one point: the minimum over all segments.
float evaluateField(const SegmentArrays& segments, float x, float y, float z);

// One grid row of `columns` points (x0 + c * step, y, z), x accumulated by repeated addition, evaluated block-major:
// each block of segments meets every point of the row before the next block is loaded.
void evaluateFieldRow(const SegmentArrays& segments, float* out, std::uint64_t columns, float x0, float y, float z,
                      float step);

// evaluateFieldRow for the mesher: where the bounds show the field positive within one step of a tile of the
// row, the tile reads kFieldMax instead of its values (evaluateMeshingRow).
void evaluateMeshingFieldRow(const SegmentArrays& segments, float* out, std::uint64_t columns, float x0,
                             float y, float z, float step);

// y of grid row `row`: corner + row * step, fused in the FMA build.
float gridRowCoordinate(float corner, std::uint64_t row, float step);

// Row `row` of the grid of `columns` columns, spacing `step` and node (0, 0) at `corner`, written at
// output + row * columns: evaluateMeshingFieldRow for the mesher, evaluateFieldRow otherwise.
void evaluateGridRow(const SegmentArrays& segments, float* output, std::uint64_t columns, float step,
                     const float corner[3], std::uint64_t row, bool forMesher);

// evaluateSlice's grid: row-major, columns x rows points at spacing d in x and y, the first at
// (c[0] - d, c[1] - d, z), so a 3 x 3 grid is centred on (c[0], c[1]). It lies on the pool's grid with corner
// (c[0] - d, c[1] - d, z) and step d, and gives the same values.
void evaluateSliceGrid(const SegmentArrays& segments, float* output, std::uint64_t columns, std::uint64_t rows,
                       double z, double d, const double* c);

} // namespace Fieldcore
