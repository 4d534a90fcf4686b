// One kernel source for the three builds, written against SimdFloat. Square roots and the division by |U|^2
// use the hardware estimates refined by one Newton step: single-precision accuracy is all the field needs.
#include "DistanceKernel.h"

#include "BoundedReduction.h"
#include "KernelLanes.h"
#include "Simd.h"
#include "SimdGroup.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Fieldcore {

namespace {

using namespace KernelLanes;

// Lane vectors evaluated side by side, operation by operation: one vector's dependency chain is long, so
// several independent chains interleaved keep both arithmetic ports busy.
constexpr std::size_t kInterleave = 4;
// A block then splits into whole groups, so the loops that step by Lanes::floats end exactly at
// kBlockSize with no remainder to handle.
static_assert(kVectorsPerBlock % kInterleave == 0);
using Lanes = SimdGroup<kInterleave>;

// The row terms of a whole block, kept on the row loop's stack while the block meets every point of the row.
struct BlockRowTerms {
    alignas(kVectorBytes) float py[kBlockSize];
    alignas(kVectorBytes) float pz[kBlockSize];
    alignas(kVectorBytes) float dotYZ[kBlockSize];
    alignas(kVectorBytes) float flatCore[kBlockSize];

    // The terms depend on the block and on y and z but not on x, so one computation serves every
    // column of a row.
    BlockRowTerms(const SegmentBlock& block, SimdFloat y, SimdFloat z) {
        for (std::size_t first = 0; first < kBlockSize; first += Lanes::floats) {
            const RowTerms<Lanes> terms = rowTermsOf<Lanes>(block, first, y, z);
            terms.py.store(py + first);
            terms.pz.store(pz + first);
            terms.dotYZ.store(dotYZ + first);
            terms.flatCore.store(flatCore + first);
        }
    }
    // `first` must be one of the offsets the constructor stored at: a multiple of Lanes::floats
    // below kBlockSize.
    RowTerms<Lanes> at(std::size_t first) const {
        return {Lanes::load(py + first), Lanes::load(pz + first), Lanes::load(dotYZ + first),
                Lanes::load(flatCore + first)};
    }
};

} // namespace

// Writes all kBlockSize lanes, including any the block does not use, so `out` needs room for a
// whole block and the caller reduces it with minimumOfUsedLanes.
void evaluateSegmentBlock(const SegmentArrays& segments, float* out, float x, float y, float z,
                          std::uint64_t block) {
    const SegmentBlock view(segments, block);
    const SimdFloat px = SimdFloat::broadcast(x);
    const SimdFloat py = SimdFloat::broadcast(y);
    const SimdFloat pz = SimdFloat::broadcast(z);
    for (std::size_t first = 0; first < kBlockSize; first += Lanes::floats) {
        laneValues(view, first, px, rowTermsOf<Lanes>(view, first, py, pz)).store(out + first);
    }
}

float evaluateField(const SegmentArrays& segments, float x, float y, float z) {
    if (segments.bounds != nullptr) {
        float field;
        // The point is a tile of one column, which the callee sets to kFieldMax before lowering
        // it. A step of 0 gives a spacing of 0, so the search starts at the larger of 0 and the
        // bounds' own first threshold.
        evaluateBoundedTile(segments, *segments.bounds, &field, &x, 1, y, z, 0.0f);
        return field;
    }
    alignas(kVectorBytes) float values[kBlockSize];
    // Stays the result when there are no blocks.
    float field = kFieldMax;
    const std::uint64_t blocks = blockCount(segments);
    for (std::uint64_t block = 0; block < blocks; ++block) {
        evaluateSegmentBlock(segments, values, x, y, z, block);
        field = std::min(field, minimumOfUsedLanes(segments, values, block));
    }
    return field;
}

// Without bounds, blocks form the outer loop and columns the inner one, so a block's row terms are
// computed once and out[c] holds the minimum over the blocks met so far.
void evaluateFieldRow(const SegmentArrays& segments, float* out, std::uint64_t columns, float x0, float y,
                      float z, float step) {
    if (segments.bounds != nullptr) {
        evaluateBoundedRow(segments, *segments.bounds, out, columns, x0, y, z, step);
        return;
    }
    alignas(kVectorBytes) float values[kBlockSize];
    std::fill_n(out, columns, kFieldMax);
    const std::uint64_t blocks = blockCount(segments);
    for (std::uint64_t block = 0; block < blocks; ++block) {
        const SegmentBlock view(segments, block);
        const BlockRowTerms terms(view, SimdFloat::broadcast(y), SimdFloat::broadcast(z));
        // Restarts for each block and grows by repeated addition, as the tiled path does.
        // Computing x0 + c * step instead could round differently, and the paths with and without
        // bounds would then evaluate slightly different points.
        float x = x0;
        for (std::uint64_t c = 0; c < columns; ++c) {
            const SimdFloat px = SimdFloat::broadcast(x);
            for (std::size_t first = 0; first < kBlockSize; first += Lanes::floats) {
                laneValues(view, first, px, terms.at(first)).store(values + first);
            }
            out[c] = std::min(out[c], minimumOfUsedLanes(segments, values, block));
            x = x + step;
        }
    }
}

// Only the path with bounds can leave tiles unevaluated; without them every node gets its true
// field value.
void evaluateMeshingFieldRow(const SegmentArrays& segments, float* out, std::uint64_t columns, float x0,
                             float y, float z, float step) {
    if (segments.bounds != nullptr) {
        evaluateMeshingRow(segments, *segments.bounds, out, columns, x0, y, z, step);
        return;
    }
    evaluateFieldRow(segments, out, columns, x0, y, z, step);
}

// Computed from the row index rather than accumulated, so a row's coordinate does not depend on
// which rows were evaluated before it.
float gridRowCoordinate(float corner, std::uint64_t row, float step) {
#if defined(__FMA__)
    // Rounds once, where the other branch rounds the product and then the sum, so the last bits of
    // a coordinate can differ between builds.
    return std::fma(static_cast<float>(row), step, corner);
#else
    return corner + static_cast<float>(row) * step;
#endif
}

// `output` is the start of the whole grid, not of the row: with 5 columns, row 2 fills elements 10
// to 14. Rows do not overlap.
void evaluateGridRow(const SegmentArrays& segments, float* output, std::uint64_t columns, float step,
                     const float corner[3], std::uint64_t row, bool forMesher) {
    (forMesher ? evaluateMeshingFieldRow
               : evaluateFieldRow)(segments, output + row * columns, columns, corner[0],
                                   gridRowCoordinate(corner[1], row, step), corner[2], step);
}

// The grid starts one step before c along x and y: with c = (0, 0) and d = 0.5, the first columns
// lie at x = -0.5, 0 and 0.5. Only c[0] and c[1] are read, since the height comes from z.
void evaluateSliceGrid(const SegmentArrays& segments, float* output, std::uint64_t columns,
                       std::uint64_t rows, double z, double d, const double* c) {
    for (std::uint64_t row = 0; row < rows; ++row)
        std::fill_n(output + row * columns, columns, 0.0f);
    if (rows == 0 || columns == 0)
        return;
    // Narrowed before the corner is derived, so the subtractions below are done in the same single
    // precision as the row evaluation.
    const float step = static_cast<float>(d);
    const float x0 = static_cast<float>(c[0]) - step;
    const float y0 = static_cast<float>(c[1]) - step;
    for (std::uint64_t row = 0; row < rows; ++row) {
        evaluateFieldRow(segments, output + row * columns, columns, x0, gridRowCoordinate(y0, row, step),
                         static_cast<float>(z), step);
    }
}

} // namespace Fieldcore
