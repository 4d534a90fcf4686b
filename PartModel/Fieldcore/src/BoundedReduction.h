// The field reduction with culling: a point meets only the lane groups whose lower bound lies below its
// running minimum. The minimum of the kernel's values (never NaN, never -0) does not depend on the order or
// the grouping in which it is taken, and a skipped group holds no value below the point's minimum, so every
// result is bit for bit that of the plain reduction over all segments.
#pragma once

#include "SegmentArrays.h"
#include "SegmentBounds.h"

#include <cstddef>
#include <cstdint>

namespace Fieldcore {

// Points of a row handled together: they share one search over the blocks (and a tile's columns fit the bits
// of one 64-bit word).
inline constexpr std::size_t kTileColumns = 64;

// out[c] = the field at (xs[c], y, z) for c < columns (at most kTileColumns). `step`, the spacing of the
// points, only sets the first bound threshold of the search.
void evaluateBoundedTile(const SegmentArrays& segments, const SegmentBounds& bounds, float* out,
                         const float* xs, std::size_t columns, float y, float z, float step);

// The row of `columns` points (x0 + c * step, y, z), x accumulated by repeated addition, in tiles.
void evaluateBoundedRow(const SegmentArrays& segments, const SegmentBounds& bounds, float* out,
                        std::uint64_t columns, float x0, float y, float z, float step);

// The same row for the mesher, which reads only the sign of a node whose neighbours are all outside: a tile
// whose bound over the tile grown by one step along every axis is positive is not evaluated, and its
// points read kFieldMax. Every other value is the field's.
void evaluateMeshingRow(const SegmentArrays& segments, const SegmentBounds& bounds, float* out,
                        std::uint64_t columns, float x0, float y, float z, float step);

} // namespace Fieldcore
