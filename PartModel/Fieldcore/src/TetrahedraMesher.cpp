/*
 * Turns scalar samples on a regular grid into a triangle mesh of the surface where the values
 * change sign, one slab of cells between two neighbouring slices at a time. The two extract
 * functions evaluate the slices and hand each pair to processSlab in ascending order. Each slab
 * takes two passes over its bands of cell rows: the first numbers vertices and counts triangles,
 * the second writes them into storage sized in between. Vertices on shared faces are found through
 * the edge maps of this slab and the one below, so slabs can be neither skipped nor reordered.
 */
#include "TetrahedraMesher.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <tuple>
#include <utility>

namespace Fieldcore {

namespace {

// A product and a sum, fused into one rounding in the build whose processor has FMA.
float mulAddScalar(float a, float b, float c) {
#if defined(__FMA__)
    return std::fma(a, b, c);
#else
    return a * b + c;
#endif
}

// The last cell edge joins corners 0 and 6, inside the cell.
constexpr std::size_t kBodyDiagonal = Tetrahedra::kEdgeCount - 1;
// numberVertices leaves this edge out of the map by its index, so reordering kCellEdges must fail
// here rather than drop an edge that neighbours look up.
static_assert(Tetrahedra::kCellEdges[kBodyDiagonal].first == 0 &&
              Tetrahedra::kCellEdges[kBodyDiagonal].second == 6);

// Counts at or above this make 2 * count, or a slice of count^2 floats, pointless to attempt.
constexpr double kCountLimit = 4611686018427387904.0; // 2^62

// Rounds half the box up to whole cells and doubles it, so the count is even and at least 2. A
// half extent of 1.0 with cell size 0.3 gives ceil(3.33) = 4, hence 8.
std::uint64_t nodeCount(double halfExtent, double reciprocalCellSize) {
    const double cells = std::ceil(halfExtent * reciprocalCellSize);
    // Written as a negated comparison so that NaN and infinity are rejected too, before the
    // conversion to an integer, which is undefined for them.
    if (!(cells < kCountLimit)) {
        throw std::bad_alloc();
    }
    // With positive inputs the rounded value falls below 1 only when the product is zero, as with
    // an infinite cell size.
    if (cells < 1.0) {
        throw std::invalid_argument("Fieldcore: the isosurface cell size is too large for the box");
    }
    return 2 * static_cast<std::uint64_t>(cells);
}

} // namespace

// Derives node counts per axis and a single step shared by the three axes. The step comes from x
// alone and is at most about cellSize: half extent 1.0 and cell size 0.3 give 8 columns and a step
// of 0.25.
IsosurfaceGrid makeIsosurfaceGrid(const std::array<double, 3>& origin,
                                  const std::array<double, 3>& halfExtent, double cellSize) {
    // The negated test also catches NaN, which a plain cellSize <= 0.0 would let through.
    if (!(cellSize > 0.0)) {
        throw std::invalid_argument("Fieldcore: the isosurface cell size must be positive");
    }
    for (double half : halfExtent) {
        if (!(half > 0.0)) {
            throw std::invalid_argument("Fieldcore: the isosurface half extent must be positive");
        }
    }
    const double r = 1.0 / cellSize;
    IsosurfaceGrid grid;
    grid.columns = nodeCount(halfExtent[0], r);
    grid.rows = nodeCount(halfExtent[1], r);
    grid.slices = nodeCount(halfExtent[2], r);
    std::uint64_t sliceNodes = 0;
    std::uint64_t sliceBytes = 0;
    std::uint64_t nodes = 0;
    // Node indices, cornerNodeOffsets_ and the edge keys are computed later without checks, so the
    // total node count has to fit 64 bits here. The byte size of one slice is tested because the
    // slice buffers are allocated whole.
    if (__builtin_mul_overflow(grid.columns, grid.rows, &sliceNodes) ||
        __builtin_mul_overflow(sliceNodes, sizeof(float), &sliceBytes) ||
        __builtin_mul_overflow(sliceNodes, grid.slices, &nodes)) {
        throw std::bad_alloc();
    }
    grid.step = static_cast<float>(2.0 * halfExtent[0] / static_cast<double>(grid.columns));
    for (std::size_t axis = 0; axis < 3; ++axis) {
        grid.corner[axis] = static_cast<float>(origin[axis] - halfExtent[axis]);
    }
    return grid;
}

// Runs the tasks on the calling thread in ascending order, taking the same arguments that the
// runner calls below pass. An exception leaves at once and the remaining tasks do not run.
void runTasksInTurn(std::uint64_t count, void (*task)(void*, std::uint64_t), void* context) {
    for (std::uint64_t n = 0; n < count; ++n)
        task(context, n);
}

// Precomputes what depends on the grid alone, so that the passes only add offsets. The products
// here are unchecked and rely on the limits makeIsosurfaceGrid enforces.
TetrahedraMesher::TetrahedraMesher(const IsosurfaceGrid& grid, std::uint64_t bands) : grid_(grid) {
    const std::uint64_t sliceNodes = grid.columns * grid.rows;
    for (std::size_t p = 0; p < Tetrahedra::kCornerCount; ++p) {
        const auto& steps = Tetrahedra::kCornerSteps[p];
        // Distance in node indices from a cell's corner 0 to corner p; corner 6, with steps {1, 1,
        // 1}, gets 1 + columns + sliceNodes.
        cornerNodeOffsets_[p] = steps[0] + steps[1] * grid.columns + steps[2] * sliceNodes;
    }
    for (std::size_t e = 0; e < Tetrahedra::kEdgeCount; ++e) {
        const auto& from = Tetrahedra::kCornerSteps[Tetrahedra::kCellEdges[e].first];
        const auto& to = Tetrahedra::kCornerSteps[Tetrahedra::kCellEdges[e].second];
        for (std::size_t axis = 0; axis < 3; ++axis) {
            // Start and extent of the edge relative to corner 0. A component of the extent can be
            // negative: edge {1, 4} starts at {step, 0, 0} and runs {-step, 0, step}.
            const float start = from[axis] != 0 ? grid.step : 0.0f;
            const float end = to[axis] != 0 ? grid.step : 0.0f;
            edgeStart_[e][axis] = start;
            edgeDelta_[e][axis] = end - start;
        }
    }
    // The counts are unsigned, so an empty axis has to be caught before subtracting 1.
    const std::uint64_t cellRows = grid.rows > 0 ? grid.rows - 1 : 0;
    const std::uint64_t cellColumns = grid.columns > 0 ? grid.columns - 1 : 0;
    for (auto [positions, count, start] :
         {std::tuple{&columnX_, cellColumns, grid.corner[0]}, std::tuple{&rowY_, cellRows, grid.corner[1]}}) {
        positions->resize(count);
        // Positions are summed step by step, as z is in the extraction loops, so they may differ
        // in the last bits from corner + i * step.
        float at = start;
        for (float& position : *positions) {
            position = at;
            at = at + grid.step;
        }
    }
    // One bit per node, rounded up to whole words: 65 columns need 2 words.
    const std::uint64_t rowWords = (grid.columns + 63) / 64;
    // Capping at the number of cell rows gives each band at least one row when there are any,
    // which lets findVertex look back just one band. The integer split below leaves no gaps: 10
    // rows in 4 bands start at 0, 2, 5 and 7. Both sets get the same split, and each band has room
    // for the bits of four node rows.
    const std::uint64_t count = std::max<std::uint64_t>(1, std::min(bands, cellRows));
    bands_.resize(count);
    bandsBelow_.resize(count);
    for (std::uint64_t b = 0; b < count; ++b) {
        for (std::vector<Band>* set : {&bands_, &bandsBelow_}) {
            (*set)[b].firstRow = cellRows * b / count;
            (*set)[b].endRow = cellRows * (b + 1) / count;
            (*set)[b].insideBits.resize(4 * rowWords);
        }
    }
}

// Gathers the eight node values in corner order and builds the case from their signs. Reads column
// i + 1 and row j + 1, so i and j must be below the last column and row. Returns false when the
// surface does not cross the cell.
bool TetrahedraMesher::cellAt(const Slab& slab, std::uint64_t i, std::uint64_t j,
                              float (&values)[Tetrahedra::kCornerCount], unsigned& cellCase) const {
    const std::uint64_t nx = grid_.columns;
    const std::uint64_t b = i + j * nx;
    const float* lower = slab.lower;
    const float* upper = slab.upper;
    const float corners[Tetrahedra::kCornerCount] = {
        lower[b], lower[b + 1], lower[b + nx + 1], lower[b + nx],
        upper[b], upper[b + 1], upper[b + nx + 1], upper[b + nx],
    };
    cellCase = 0;
    for (unsigned p = 0; p < Tetrahedra::kCornerCount; ++p) {
        values[p] = corners[p];
        // Negative values and NaN count as inside, zero as outside. insideBitsOf must use the same
        // test, or the cells picked from the bits would disagree with the cases found here.
        cellCase |= static_cast<unsigned>(!(corners[p] >= 0.0f)) << p;
    }
    return cellCase != 0 && cellCase != Tetrahedra::kCaseCount - 1;
}

namespace {

// Bit c % 64 of word c / 64 is set where node c of the row is inside.
void insideBitsOf(const float* row, std::uint64_t columns, std::uint64_t* bits) {
    // The last word may be partly filled; its unused high bits stay zero.
    for (std::uint64_t first = 0; first < columns; first += 64) {
        const std::uint64_t count = std::min<std::uint64_t>(64, columns - first);
        std::uint64_t word = 0;
        for (std::uint64_t c = 0; c < count; ++c)
            word |= static_cast<std::uint64_t>(!(row[first + c] >= 0.0f)) << c;
        bits[first / 64] = word;
    }
}

} // namespace

// A cell is crossed unless its eight nodes are all outside (no bit of its two columns in any of its four
// rows) or all inside (both bits in all four).
template <class Visit>
void TetrahedraMesher::forEachCrossedCell(const Slab& slab, Band& band, Visit visit) const {
    // Tests up to 64 cells at once on the bits of the four node rows around a cell row. Cells are
    // visited by ascending row, then column, and both passes depend on getting the same order. The
    // bits are scratch storage of the band, so one band must not be walked by two threads at once.
    const std::uint64_t nx = grid_.columns;
    const std::uint64_t words = (nx + 63) / 64;
    std::uint64_t* lower0 = band.insideBits.data();
    std::uint64_t* lower1 = lower0 + words;
    std::uint64_t* upper0 = lower1 + words;
    std::uint64_t* upper1 = upper0 + words;
    // Only the first row needs its lower node row computed; later rows inherit it through the swap
    // at the end of the loop.
    if (band.firstRow < band.endRow) {
        insideBitsOf(slab.lower + band.firstRow * nx, nx, lower0);
        insideBitsOf(slab.upper + band.firstRow * nx, nx, upper0);
    }
    float values[Tetrahedra::kCornerCount];
    unsigned cellCase = 0;
    for (std::uint64_t j = band.firstRow; j < band.endRow; ++j) {
        insideBitsOf(slab.lower + (j + 1) * nx, nx, lower1);
        insideBitsOf(slab.upper + (j + 1) * nx, nx, upper1);
        for (std::uint64_t w = 0; w < words; ++w) {
            const auto anyAt = [&](std::uint64_t v) { return lower0[v] | lower1[v] | upper0[v] | upper1[v]; };
            const auto allAt = [&](std::uint64_t v) { return lower0[v] & lower1[v] & upper0[v] & upper1[v]; };
            const std::uint64_t any = anyAt(w), all = allAt(w);
            // Cell 63 of a word has its right-hand nodes in bit 0 of the next word, so that bit is
            // carried in at position 63.
            const std::uint64_t nextAny = w + 1 < words ? anyAt(w + 1) : 0;
            const std::uint64_t nextAll = w + 1 < words ? allAt(w + 1) : 0;
            // Bit c describes the cell between node columns c and c + 1: some node inside, and not
            // all eight. If only column 2 has an inside node, any is 0b0100 and crossed is 0b0110,
            // the cells on either side of it.
            std::uint64_t crossed =
                (any | (any >> 1) | (nextAny << 63)) & ~(all & ((all >> 1) | (nextAll << 63)));
            // The last node column starts no cell, and its bit has to be cleared or cellAt would
            // read past the row. With 64 columns the mask keeps 63 bits; with 65, the second word
            // keeps none.
            const std::uint64_t cellsLeft = nx - 1 - w * 64; // cells from bit 0 of this word on
            if (cellsLeft < 64)
                crossed &= (std::uint64_t{1} << cellsLeft) - 1;
            // Clearing the lowest set bit each time takes the cells in ascending column order.
            for (; crossed != 0; crossed &= crossed - 1) {
                const std::uint64_t i = w * 64 + static_cast<std::uint64_t>(std::countr_zero(crossed));
                if (cellAt(slab, i, j, values, cellCase))
                    visit(i, j, values, cellCase);
            }
        }
        // The upper node row of this cell row is the lower one of the next, so its bits are kept
        // and the other buffers are overwritten.
        std::swap(lower0, lower1);
        std::swap(upper0, upper1);
    }
}

// First pass: gives the band's new vertices local numbers from 0 and counts its triangles,
// touching nothing outside the band, so bands can run concurrently. The clearing matters because
// processSlab reuses the band sets in turn and this one still holds an older slab.
void TetrahedraMesher::numberVertices(const Slab& slab, Band& band) {
    const std::uint64_t nx = grid_.columns;
    const std::uint64_t sliceNodes = nx * grid_.rows;
    band.edgeVertices.clear();
    band.vertexCount = 0;
    band.triangleCount = 0;
    forEachCrossedCell(
        slab, band,
        [&](std::uint64_t i, std::uint64_t j, const float(&)[Tetrahedra::kCornerCount], unsigned cellCase) {
            // Each bit marks a lower face whose edges an earlier cell has already numbered. Column
            // 3, row 0, slab 2 gives 1 | 4 = 5, so the edges in the x and z lower faces are left
            // out.
            const unsigned variant = (i > 0 ? 1u : 0u) | (j > 0 ? 2u : 0u) | (slab.index > 0 ? 4u : 0u);
            const std::uint64_t base = i + j * nx + slab.index * sliceNodes;
            const Tetrahedra::CaseEdges& ownEdges = Tetrahedra::kCaseEdges[cellCase][variant];
            for (std::size_t n = 0; n < ownEdges.count; ++n, ++band.vertexCount) {
                // The loop header still advances vertexCount, so the diagonal's vertex keeps its
                // number and only the map entry is spared.
                if (ownEdges.edges[n] == kBodyDiagonal)
                    continue; // no other cell has it
                const Tetrahedra::CellEdge& edge = Tetrahedra::kCellEdges[ownEdges.edges[n]];
                // The key is the pair of grid-wide node indices, which is the same from whichever
                // cell the edge is seen.
                band.edgeVertices.insert(base + cornerNodeOffsets_[edge.first],
                                         base + cornerNodeOffsets_[edge.second], band.vertexCount);
            }
            band.triangleCount += Tetrahedra::kCaseTriangles[cellCase].count;
        });
}

// Finds the mesh index of a vertex that another cell created. A shared edge belongs to this band
// or the one before it, in this slab or the one below. The maps are only read during the second
// pass, so bands may search each other's. Corners must be given in kCellEdges order, as they were
// inserted.
std::uint64_t TetrahedraMesher::findVertex(std::size_t bandIndex, std::uint64_t first,
                                           std::uint64_t second) const {
    for (const std::vector<Band>* set : {&bands_, &bandsBelow_}) {
        for (std::size_t b : {bandIndex, bandIndex - 1}) {
            // For band 0 the subtraction wraps to a huge index, which this test drops.
            if (b >= set->size())
                continue; // the band before the first
            const Band& band = (*set)[b];
            const std::uint64_t local = band.edgeVertices.find(first, second);
            if (local != EdgeVertexMap::kNotFound)
                return band.firstVertex + local;
        }
    }
    return EdgeVertexMap::kNotFound;
}

// Second pass: repeats the walk of numberVertices and writes vertices and triangles. Each band
// fills just the ranges starting at its firstVertex and firstTriangle, so no locking is needed. It
// needs the numbering finished in all bands and the mesh already resized, since it holds raw
// pointers into it.
void TetrahedraMesher::writeOutput(const Slab& slab, std::size_t bandIndex) {
    Band& band = bands_[bandIndex];
    const std::uint64_t nx = grid_.columns;
    const std::uint64_t sliceNodes = nx * grid_.rows;
    std::uint64_t nextVertex = band.firstVertex;
    std::array<float, 3>* vertices = mesh_.vertices.data();
    std::array<std::uint64_t, 3>* nextTriangle = mesh_.triangles.data() + band.firstTriangle;
    forEachCrossedCell(
        slab, band,
        [&](std::uint64_t i, std::uint64_t j, const float(&values)[Tetrahedra::kCornerCount],
            unsigned cellCase) {
            const unsigned variant = (i > 0 ? 1u : 0u) | (j > 0 ? 2u : 0u) | (slab.index > 0 ? 4u : 0u);
            const std::uint64_t base = i + j * nx + slab.index * sliceNodes;
            const std::array<float, 3> position = {columnX_[i], rowY_[j], slab.z};
            std::array<std::uint64_t, Tetrahedra::kEdgeCount> vertexOnEdge;
            vertexOnEdge.fill(EdgeVertexMap::kNotFound);
            // The cell's own vertices follow one another in the band, in edge order.
            const Tetrahedra::CaseEdges& ownEdges = Tetrahedra::kCaseEdges[cellCase][variant];
            for (std::size_t n = 0; n < ownEdges.count; ++n) {
                const std::uint8_t e = ownEdges.edges[n];
                const Tetrahedra::CellEdge& edge = Tetrahedra::kCellEdges[e];
                const float a = values[edge.first];
                // Fraction of the way from the first corner to the second where the value reaches
                // zero. The corners lie on opposite sides, so the difference is not zero: values
                // -1 and 3 give -1 / -4 = 0.25.
                const float t = a / (a - values[edge.second]);
                std::array<float, 3>& vertex = vertices[nextVertex];
                for (std::size_t axis = 0; axis < 3; ++axis) {
                    vertex[axis] = mulAddScalar(t, edgeDelta_[e][axis], position[axis] + edgeStart_[e][axis]);
                }
                // Counting up in the same order as the first pass makes this index equal
                // firstVertex plus the local number stored in the map.
                vertexOnEdge[e] = nextVertex++;
            }
            // The remaining active edges lie in faces shared with cells processed before.
            const Tetrahedra::CaseEdges& activeEdges = Tetrahedra::kCaseEdges[cellCase][0];
            // Variant 0 leaves no edge to a neighbour, so its list holds each crossed edge of the
            // cell; those not written above are looked up.
            for (std::size_t n = 0; n < activeEdges.count; ++n) {
                const std::uint8_t e = activeEdges.edges[n];
                if (vertexOnEdge[e] == EdgeVertexMap::kNotFound) {
                    const Tetrahedra::CellEdge& edge = Tetrahedra::kCellEdges[e];
                    vertexOnEdge[e] = findVertex(bandIndex, base + cornerNodeOffsets_[edge.first],
                                                 base + cornerNodeOffsets_[edge.second]);
                    assert(vertexOnEdge[e] != EdgeVertexMap::kNotFound);
                }
            }
            const Tetrahedra::CaseTriangles& triangles = Tetrahedra::kCaseTriangles[cellCase];
            for (std::size_t n = 0; n < triangles.count; ++n) {
                const auto& edges = triangles.edges[n];
                *nextTriangle++ = {vertexOnEdge[edges[0]], vertexOnEdge[edges[1]], vertexOnEdge[edges[2]]};
            }
        });
}

namespace {

// Runs `step` on every band and alongside tasks [firstAlongside, endAlongside) in one job through `run`,
// keeping the first exception of each band and rethrowing one once all have returned.
template <class Slab, class Bands, class Step>
void runBands(const TaskRunner& run, Slab& slab, Bands& bands, Step step, const AlongsideTasks& alongside,
              std::uint64_t firstAlongside, std::uint64_t endAlongside) {
    // Lives on this stack frame and is shared by the tasks, so the runner must not return before
    // they have finished.
    struct Context {
        Slab* slab;
        Bands* bands;
        Step* step;
        const AlongsideTasks* alongside;
        std::uint64_t firstAlongside;
    } context{&slab, &bands, &step, &alongside, firstAlongside};
    run(
        bands.size() + (endAlongside - firstAlongside),
        [](void* raw, std::uint64_t b) {
            Context& c = *static_cast<Context*>(raw);
            // Task indices cover the bands first, then the alongside range. With 4 bands and
            // alongside tasks 5 to 9 the job has 9 tasks, and task 6 runs alongside task 5 + (6 -
            // 4) = 7.
            if (b >= c.bands->size()) {
                c.alongside->task(c.alongside->context, c.firstAlongside + (b - c.bands->size()));
                return;
            }
            try {
                (*c.step)(*c.slab, static_cast<std::size_t>(b));
            } catch (...) {
                (*c.bands)[b].failure = std::current_exception();
            }
        },
        &context);
    // When several bands failed, the one with the lowest index is reported.
    for (auto& band : bands) {
        if (band.failure)
            std::rethrow_exception(std::exchange(band.failure, nullptr));
    }
}

// Fresh memory costs a page fault at its first write, slow and taken one page at a time. A growing mesh asks
// for huge pages where the system grants them on request, and has the pages of its new storage that the
// copy and this slab fill touched by the bands' threads, so that they are not faulted one after another on
// this thread. The capacity beyond them stays untouched until a later slab needs it.
constexpr std::uint64_t kPageBytes = 4096;
constexpr std::uint64_t kHugePageBytes = std::uint64_t{2} << 20;
constexpr std::uint64_t kTouchTaskBytes = kHugePageBytes;

struct PageRange {
    unsigned char* first = nullptr;
    std::uint64_t bytes = 0;
};

// Splits both ranges into tasks numbered one after the other. Ranges of 5 MiB and 1 MiB make 3 + 1
// tasks, where task 2 stops at the 5 MiB end and task 3 starts the second range. An empty range
// adds none.
void touchPages(const std::array<PageRange, 2>& ranges, const TaskRunner& run) {
    struct Context {
        const std::array<PageRange, 2>* ranges;
        std::uint64_t firstTasks; // tasks of the first range
    };
    const auto tasksOf = [](const PageRange& range) {
        return (range.bytes + kTouchTaskBytes - 1) / kTouchTaskBytes;
    };
    Context context{&ranges, tasksOf(ranges[0])};
    run(
        context.firstTasks + tasksOf(ranges[1]),
        [](void* raw, std::uint64_t task) {
            const Context& c = *static_cast<const Context*>(raw);
            const bool first = task < c.firstTasks;
            const PageRange& range = (*c.ranges)[first ? 0 : 1];
            const std::uint64_t begin = (first ? task : task - c.firstTasks) * kTouchTaskBytes;
            const std::uint64_t end = std::min(range.bytes, begin + kTouchTaskBytes);
            // One write per page is enough to fault it in. It overwrites what is there, so this
            // has to happen before sizeTo copies the elements.
            for (std::uint64_t byte = begin; byte < end; byte += kPageBytes)
                range.first[byte] = 0;
        },
        &context);
}

// A hint only: without transparent huge pages on request the storage keeps small pages.
void adviseHugePages(void* storage, std::uint64_t bytes) {
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(storage);
    // madvise needs a page-aligned address, so the start is rounded up and the end down to whole
    // huge pages inside the storage. A block from 3 MiB to 9 MiB is advised from 4 MiB to 8 MiB;
    // one without a whole huge page is skipped.
    const std::uintptr_t begin = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePageBytes - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Storage for `size` elements of `elements`: in its spare capacity, or in `next`, reserved at least twice as
// large, so that the copies of the growths cost no more than the mesh itself. The range returned is the new
// storage that the copy and this slab will fill (none in spare capacity, already faulted in large part); its
// elements hold no values until sizeTo.
template <class T> PageRange reserveFor(std::vector<T>& elements, std::vector<T>& next, std::uint64_t size) {
    if (size <= elements.capacity())
        return {};
    // With capacity 100 and a size of 130 this reserves 200, while the range returned covers just
    // the 130 elements about to be written.
    next.reserve(std::max<std::uint64_t>(size, 2 * elements.capacity()));
    adviseHugePages(next.data(), next.capacity() * sizeof(T));
    return {reinterpret_cast<unsigned char*>(next.data()), size * sizeof(T)};
}

// Moves the elements into `next` when reserveFor chose it, and sizes them to `size`.
template <class T> void sizeTo(std::vector<T>& elements, std::vector<T>& next, std::uint64_t size) {
    // A nonzero capacity is the signal that reserveFor chose new storage, so next must start out
    // without any.
    if (next.capacity() > 0) {
        next.insert(next.end(), elements.begin(), elements.end());
        elements.swap(next);
        // Frees the old storage now instead of at the end of processSlab, so it is not held during
        // the second pass.
        std::vector<T>().swap(next);
    }
    // Stays within the reserved capacity, so nothing moves and the pages already touched are the
    // ones used.
    elements.resize(size);
}

} // namespace

// Adds one slab to the mesh: number, lay out, grow, write. Both slices must stay unchanged until
// it returns, and by then the alongside tasks have run as well.
void TetrahedraMesher::processSlab(const float* lower, const float* upper, std::uint64_t slab, float z,
                                   const TaskRunner& run, const AlongsideTasks& alongside) {
    // The previous slab's numbering becomes the one below, which findVertex needs for edges in the
    // shared slice.
    std::swap(bands_, bandsBelow_);
    Slab input{this, lower, upper, slab, z};
    // Half the alongside tasks in each job: other splits measured the same.
    const std::uint64_t countingShare = alongside.count / 2;
    runBands(
        run, input, bands_, [](Slab& s, std::size_t b) { s.mesher->numberVertices(s, s.mesher->bands_[b]); },
        alongside, 0, countingShare);
    std::uint64_t vertices = mesh_.vertices.size();
    std::uint64_t triangles = mesh_.triangles.size();
    // Running totals give each band its place after the mesh so far: with 100 vertices present and
    // bands adding 7, 0 and 5, they start at 100, 107 and 107. As bands follow row order, the mesh
    // does not depend on how many there are.
    for (Band& band : bands_) {
        band.firstVertex = vertices;
        band.firstTriangle = triangles;
        vertices += band.vertexCount;
        triangles += band.triangleCount;
    }
    std::vector<std::array<float, 3>> nextVertices;
    std::vector<std::array<std::uint64_t, 3>> nextTriangles;
    // The order matters: reserve, touch the new pages in parallel, and only then copy and resize.
    touchPages({reserveFor(mesh_.vertices, nextVertices, vertices),
                reserveFor(mesh_.triangles, nextTriangles, triangles)},
               run);
    sizeTo(mesh_.vertices, nextVertices, vertices);
    sizeTo(mesh_.triangles, nextTriangles, triangles);
    runBands(
        run, input, bands_, [](Slab& s, std::size_t b) { s.mesher->writeOutput(s, b); }, alongside,
        countingShare, alongside.count);
}

// Keeps two slices and swaps them, so each slice is evaluated once, as the upper side of a slab,
// and then serves as the lower side of the next.
TriangleMesh extractIsosurface(const IsosurfaceGrid& grid, const SliceEvaluator& evaluateSlice,
                               const TaskRunner& run, std::uint64_t bands) {
    const std::uint64_t sliceNodes = grid.columns * grid.rows;
    std::unique_ptr<float[]> lower(new float[sliceNodes]());
    std::unique_ptr<float[]> upper(new float[sliceNodes]());
    TetrahedraMesher mesher(grid, bands);

    evaluateSlice(lower.get(), grid.corner);
    float z = grid.corner[2];
    // Comparing k + 1 avoids wrapping when there are no slices; fewer than two give no slab.
    for (std::uint64_t k = 0; k + 1 < grid.slices; ++k) {
        evaluateSlice(upper.get(), {grid.corner[0], grid.corner[1], z + grid.step});
        mesher.processSlab(lower.get(), upper.get(), k, z, run);
        z = z + grid.step;
        std::swap(lower, upper);
    }
    return mesher.takeMesh();
}

namespace {

// Task t evaluates row t % rows of slice t / rows.
struct SliceRows {
    // The second slice may be null when the job covers one slice only, as its task indices then
    // stay below rows.
    const SliceRowEvaluator* evaluateRow;
    std::uint64_t rows;
    std::array<float*, 2> slices;
    std::array<std::array<float, 3>, 2> corners;
};

// With 10 rows, task 13 is row 3 of slice 1.
void evaluateSliceRow(void* raw, std::uint64_t task) {
    const SliceRows& s = *static_cast<const SliceRows*>(raw);
    const std::uint64_t slice = task / s.rows;
    (*s.evaluateRow)(s.slices[slice], s.corners[slice], task - slice * s.rows);
}

} // namespace

// Evaluates the slice after the slab while the slab itself is meshed, so both share the runner's
// jobs. A third buffer makes this possible: the bands read the first two while the alongside tasks
// write the third.
TriangleMesh extractIsosurfaceOverlapped(const IsosurfaceGrid& grid, const SliceRowEvaluator& evaluateRow,
                                         const TaskRunner& run, std::uint64_t bands) {
    const std::uint64_t sliceNodes = grid.columns * grid.rows;
    TetrahedraMesher mesher(grid, bands);
    if (grid.slices < 2 || grid.rows == 0)
        return mesher.takeMesh();
    // The slab's two slices and the next one.
    std::array<std::unique_ptr<float[]>, 3> slices;
    for (auto& slice : slices)
        slice.reset(new float[sliceNodes]());

    float z = grid.corner[2];
    float nextZ = z + grid.step;
    SliceRows firstTwo{&evaluateRow,
                       grid.rows,
                       {slices[0].get(), slices[1].get()},
                       {{{grid.corner[0], grid.corner[1], z}, {grid.corner[0], grid.corner[1], nextZ}}}};
    run(2 * grid.rows, evaluateSliceRow, &firstTwo);
    for (std::uint64_t k = 0; k + 1 < grid.slices; ++k) {
        // In round k this is the height of slice k + 2, summed in the same steps as z.
        nextZ = nextZ + grid.step;
        SliceRows next{&evaluateRow, grid.rows, {slices[2].get(), nullptr}, {}};
        next.corners[0] = {grid.corner[0], grid.corner[1], nextZ};
        // The last slab has no further slice to prepare, so it gets no alongside tasks.
        const AlongsideTasks alongside{k + 2 < grid.slices ? grid.rows : 0, evaluateSliceRow, &next};
        mesher.processSlab(slices[0].get(), slices[1].get(), k, z, run, alongside);
        z = z + grid.step;
        // The upper slice becomes the lower one, the slice just evaluated becomes the upper, and
        // the oldest buffer is reused for the next evaluation.
        std::rotate(slices.begin(), slices.begin() + 1, slices.end());
    }
    return mesher.takeMesh();
}

} // namespace Fieldcore
