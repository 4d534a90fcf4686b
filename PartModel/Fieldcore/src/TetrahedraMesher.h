// Marching tetrahedra over a regular grid of field values, slab by slab. A node is inside where its value is
// negative or not a number (exactly 0 is outside); vertices lie on cell edges, shared between cells through
// the edge-to-vertex map; triangles run counter-clockwise seen from outside.
#pragma once

#include "EdgeVertexMap.h"
#include "Fieldcore/Fieldcore.h"
#include "TetrahedraCaseTables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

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

// Runs task(context, 0) ... task(context, count - 1), in any order and on any threads, and returns when all
// have returned.
using TaskRunner =
    std::function<void(std::uint64_t count, void (*task)(void*, std::uint64_t), void* context)>;

// Bands of a slab for `threads` threads that mesh: eight each, so that the few rows where a wall runs along
// the rows are shared out too.
inline std::uint64_t meshingBands(std::size_t threads) {
    return 8 * static_cast<std::uint64_t>(threads);
}

// Runs the tasks one after another on the caller's thread.
void runTasksInTurn(std::uint64_t count, void (*task)(void*, std::uint64_t), void* context);

// Work that a slab's bands share their jobs with: task(context, 0) ... task(context, count - 1), in any order
// and on any threads. The tasks must not throw.
struct AlongsideTasks {
    std::uint64_t count = 0;
    void (*task)(void*, std::uint64_t) = nullptr;
    void* context = nullptr;
};

// A slab is meshed in bands of rows, each band on its own: first every band numbers the vertices of its
// cells and counts its triangles; then, once the mesh has grown by the slab's exact output, every band
// writes its vertices and triangles at their final places. Vertices and triangles come out in the order of
// one sweep through the slab, row by row.
class TetrahedraMesher {
public:
    // `bands`: how many bands a slab is split into (at least 1, at most one per row of cells).
    TetrahedraMesher(const IsosurfaceGrid& grid, std::uint64_t bands);

    // Triangulates every cell of slab `slab`: `lower` and `upper` hold the values of node slices slab and
    // slab + 1, row-major, columns * rows each; z is the position of the lower slice. The bands run through
    // `run`; an exception of a band is rethrown here once all have returned. The `alongside` tasks run in the
    // bands' jobs, after the bands in claim order, so that they fill the threads that the last bands leave
    // idle; all have returned when this returns.
    void processSlab(const float* lower, const float* upper, std::uint64_t slab, float z,
                     const TaskRunner& run, const AlongsideTasks& alongside = {});

    TriangleMesh takeMesh() { return std::move(mesh_); }

private:
    // A band's rows of cells and what it makes in the current slab: the vertices on its edges, keyed by the
    // edges' global node indices with band-local indices, and where its vertices and triangles go.
    struct Band {
        std::uint64_t firstRow = 0, endRow = 0;
        std::uint64_t vertexCount = 0, triangleCount = 0;
        std::uint64_t firstVertex = 0, firstTriangle = 0; // mesh indices
        EdgeVertexMap edgeVertices;
        // Which nodes of two rows of each slice are inside, a bit a node: room for the scan of crossed cells.
        std::vector<std::uint64_t> insideBits;
        std::exception_ptr failure;
    };
    struct Slab {
        TetrahedraMesher* mesher;
        const float* lower;
        const float* upper;
        std::uint64_t index;
        float z;
    };
    // The cell's case and variant, or false for a cell the surface does not cross.
    bool cellAt(const Slab& slab, std::uint64_t i, std::uint64_t j, float (&values)[Tetrahedra::kCornerCount],
                unsigned& cellCase) const;
    // Calls visit(i, j, values, cellCase) for each cell of the band's rows that the surface crosses, in
    // sweep order; the others are passed over by their nodes' inside bits, 64 at a time.
    template <class Visit> void forEachCrossedCell(const Slab& slab, Band& band, Visit visit) const;
    void numberVertices(const Slab& slab, Band& band);
    void writeOutput(const Slab& slab, std::size_t bandIndex);
    // The mesh index of the vertex on the edge between global nodes first and second, made by this band or
    // the one before it in this slab, or by the same bands in the slab below.
    std::uint64_t findVertex(std::size_t bandIndex, std::uint64_t first, std::uint64_t second) const;

    IsosurfaceGrid grid_;
    // Global-index offset of each corner from corner 0.
    std::array<std::uint64_t, Tetrahedra::kCornerCount> cornerNodeOffsets_{};
    // Per edge and axis: the offset of its first corner from corner 0 and the step to its second corner.
    std::array<std::array<float, 3>, Tetrahedra::kEdgeCount> edgeStart_{};
    std::array<std::array<float, 3>, Tetrahedra::kEdgeCount> edgeDelta_{};
    // x of each column and y of each row of cells, accumulated from the corner step by step.
    std::vector<float> columnX_;
    std::vector<float> rowY_;
    // The bands of the current slab and of the slab below, swapped as each slab starts. An edge lies in one
    // slab or in the node plane between two, so a cell never needs the vertices of an older slab.
    std::vector<Band> bands_;
    std::vector<Band> bandsBelow_;
    TriangleMesh mesh_;
};

// Fills `output` (grid.columns * grid.rows values, row-major) with the field on the slice whose node (0, 0)
// lies at `sliceCorner`.
using SliceEvaluator = std::function<void(float* output, const std::array<float, 3>& sliceCorner)>;

// Evaluates the grid one slice at a time, holding two slices, and triangulates each slab as soon as both of
// its slices are known, its `bands` bands run through `run`.
TriangleMesh extractIsosurface(const IsosurfaceGrid& grid, const SliceEvaluator& evaluateSlice,
                               const TaskRunner& run = runTasksInTurn, std::uint64_t bands = 1);

// Fills row `row` of the slice whose node (0, 0) lies at `sliceCorner`: grid.columns values at
// slice + row * grid.columns. Called for several rows of a slice at once, from any thread; must not throw.
using SliceRowEvaluator =
    std::function<void(float* slice, const std::array<float, 3>& sliceCorner, std::uint64_t row)>;

// extractIsosurface with the slices evaluated row by row through `run`: the rows of each slice but the first
// two are evaluated in the jobs that mesh the slab two slices below, so that the jobs' tails and the gaps
// between them are filled. Holds three slices. The mesh is the same as extractIsosurface's with the same
// values.
TriangleMesh extractIsosurfaceOverlapped(const IsosurfaceGrid& grid, const SliceRowEvaluator& evaluateRow,
                                         const TaskRunner& run, std::uint64_t bands);

} // namespace Fieldcore
