// Marching tetrahedra over a regular grid of field values, slab by slab. A node is inside where its value is
// negative or not a number (exactly 0 is outside); vertices lie on cell edges, shared between cells through
// the edge-to-vertex map; triangles run counter-clockwise seen from outside.
#pragma once

#include "EdgeVertexMap.h"
#include "Fieldcore/Fieldcore.h"
#include "TetrahedraCaseTables.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace Fieldcore {

// The nodes of one extraction: columns along x, rows along y, slices along z, all `step` apart, node (0, 0,
// 0) at `corner`. Node (i, j, k) has the global index i + j * columns + k * columns * rows.
struct IsosurfaceGrid {
    std::uint64_t columns = 0;
    std::uint64_t rows = 0;
    std::uint64_t slices = 0;
    float step = 0.0f;
    std::array<float, 3> corner{};
};

// The grid that samples the box of centre `origin` and half sizes `halfExtent` with spacing at most
// `cellSize`. Throws std::invalid_argument for a cell size or half extent that is zero, negative or not a
// number, or a cell size so large that the box gets no node; std::bad_alloc when the node count or the slice
// size in bytes does not fit in 64 bits.
IsosurfaceGrid makeIsosurfaceGrid(const std::array<double, 3>& origin,
                                  const std::array<double, 3>& halfExtent, double cellSize);

class TetrahedraMesher {
public:
    explicit TetrahedraMesher(const IsosurfaceGrid& grid);

    // Triangulates every cell of slab `slab`: `lower` and `upper` hold the values of node slices slab and
    // slab + 1, row-major, columns * rows each; z is the position of the lower slice.
    void processSlab(const float* lower, const float* upper, std::uint64_t slab, float z);

    TriangleMesh takeMesh() { return std::move(mesh_); }

private:
    void processCell(const float (&values)[Tetrahedra::kCornerCount], unsigned cellCase, unsigned variant,
                     std::uint64_t base, const std::array<float, 3>& position);

    IsosurfaceGrid grid_;
    // Global-index offset of each corner from corner 0.
    std::array<std::uint64_t, Tetrahedra::kCornerCount> cornerNodeOffsets_{};
    // Per edge and axis: the offset of its first corner from corner 0 and the step to its second corner.
    std::array<std::array<float, 3>, Tetrahedra::kEdgeCount> edgeStart_{};
    std::array<std::array<float, 3>, Tetrahedra::kEdgeCount> edgeDelta_{};
    // The vertices on the edges of the slab being processed, and on those of the slab below it. An edge lies
    // in one slab or in the node plane between two, so a cell never needs an edge of an older slab: keeping
    // only two slabs keeps the maps small enough to stay in cache.
    EdgeVertexMap edgeVertices_;
    EdgeVertexMap edgeVerticesBelow_;
    TriangleMesh mesh_;
};

// Fills `output` (grid.columns * grid.rows values, row-major) with the field on the slice whose node (0, 0)
// lies at `sliceCorner`.
using SliceEvaluator = std::function<void(float* output, const std::array<float, 3>& sliceCorner)>;

// Evaluates the grid one slice at a time, holding two slices, and triangulates each slab as soon as both of
// its slices are known.
TriangleMesh extractIsosurface(const IsosurfaceGrid& grid, const SliceEvaluator& evaluateSlice);

} // namespace Fieldcore
