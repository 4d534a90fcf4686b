// The mesher on hand-made and analytic node values: vertices, triangles, their order and closed meshes.
#include "TetrahedraMesher.h"
#include "MeshChecks.h"
#include "TetrahedraCells.h"
#include "ThreadPoolEvaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace Fieldcore;
using namespace FieldcoreTest;
namespace T = Fieldcore::Tetrahedra;

TEST(TetrahedraMesher, Corner0AloneInsideGivesSixMidpointsAndFiveTriangles) {
    const TriangleMesh mesh = extractCell({-1, 1, 1, 1, 1, 1, 1, 1});
    ASSERT_EQ(mesh.vertices.size(), 6u);
    const Position expected[6] = {{0, 0, 0.5}, {0, 0.5, 0},   {0, 0.5, 0.5},
                                  {0.5, 0, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 0.5}};
    for (std::size_t v = 0; v < 6; ++v) {
        expectVertexAt(mesh, v, expected[v]);
    }
    const std::vector<std::array<std::uint64_t, 3>> triangles = {
        {2, 4, 1}, {2, 5, 4}, {0, 5, 2}, {3, 4, 5}, {0, 3, 5}};
    EXPECT_EQ(mesh.triangles, triangles);
}

TEST(TetrahedraMesher, Case65GivesVerticesInEdgeOrder) {
    const TriangleMesh mesh = extractCell({-1, 1, 1, 1, 1, 1, -1, 1});
    ASSERT_EQ(mesh.vertices.size(), 10u);
    EXPECT_EQ(mesh.triangles.size(), 10u);
    const std::uint8_t order[10][2] = {{0, 4}, {0, 3}, {0, 7}, {0, 1}, {2, 6},
                                       {7, 6}, {0, 2}, {5, 6}, {4, 6}, {1, 6}};
    for (std::size_t v = 0; v < 10; ++v) {
        expectVertexAt(mesh, v, midpoint({order[v][0], order[v][1]}));
    }
    EXPECT_TRUE(MeshChecks::indicesValidAndAllUsed(mesh));
}

TEST(TetrahedraMesher, InsideMeansNotGreaterOrEqualZero) {
    struct Case {
        float value;
        bool inside;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case c : {Case{-1.0f, true}, Case{-inf, true}, Case{std::nanf(""), true}, Case{0.0f, false},
                         Case{-0.0f, false}, Case{1e-30f, false}, Case{inf, false}}) {
        const TriangleMesh mesh = extractCell({c.value, 1, 1, 1, 1, 1, 1, 1});
        EXPECT_EQ(mesh.triangles.size(), c.inside ? 5u : 0u) << c.value;
    }
}

TEST(TetrahedraMesher, ZeroNextToInsidePutsTheVertexOnTheNode) {
    const TriangleMesh mesh = extractCell({-1, 0, 1, 1, 1, 1, 1, 1});
    ASSERT_EQ(mesh.vertices.size(), 6u);
    expectVertexAt(mesh, 3, {1, 0, 0}); // edge 0-1: t = 1
    EXPECT_EQ(mesh.triangles.size(), 5u);
}

// The inside node is corner 0 of the second cell (case 1) and a corner of the first (case `firstCase`): the
// second cell creates only the vertices on the edges outside the face it shares with the first.
TEST(TetrahedraMesher, LaterCellsReuseTheVerticesOfTheFaceTheyShare) {
    struct Case {
        const char* name;
        std::uint64_t columns, rows, slices;
        std::array<std::uint64_t, 3> insideNode;
        unsigned firstCase;
        std::array<Position, 3> ownVertices; // on edges 0-1, 0-2, 0-6 or 0-4, 0-7, 0-6 of the second cell
    };
    const Case cases[] = {
        {"column 1 after column 0", 3, 2, 2, {1, 0, 0}, 2, {{{1.5, 0, 0}, {1.5, 0.5, 0}, {1.5, 0.5, 0.5}}}},
        {"slab 1 above slab 0", 2, 2, 3, {0, 0, 1}, 16, {{{0, 0, 1.5}, {0, 0.5, 1.5}, {0.5, 0.5, 1.5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeGrid grid(c.columns, c.rows, c.slices, 1.0f);
        grid.at(c.insideNode[0], c.insideNode[1], c.insideNode[2]) = -1.0f;
        const TriangleMesh mesh = grid.extract();
        const std::size_t firstVertices = T::kCaseEdges[c.firstCase][0].count;
        ASSERT_EQ(mesh.vertices.size(), firstVertices + 3);
        for (std::size_t v = 0; v < 3; ++v) {
            expectVertexAt(mesh, firstVertices + v, c.ownVertices[v]);
        }
        EXPECT_EQ(mesh.triangles.size(), T::kCaseTriangles[c.firstCase].count + T::kCaseTriangles[1].count);
        EXPECT_TRUE(MeshChecks::indicesValidAndAllUsed(mesh));
    }
}

// A vertex lies at (cell position + offset of its edge's first corner) + t * (offset of the second - offset
// of the first), the last step one fused multiply-add in the FMA build only; cell positions are float sums
// accumulated step by step along the row, not products.
TEST(TetrahedraMesher, VertexPositionsAccumulateCellsAndInterpolateInOneStep) {
    constexpr std::uint64_t kColumns = 12;
    NodeGrid grid(kColumns, 2, 2, 1.0f);
    grid.grid.corner = {0.1f, -0.3f, 2.7f};
    grid.grid.step = 0.7f;
    const float inside = -0.37f;
    grid.at(kColumns - 1, 0, 0) = inside; // corner 1 of the last cell of the row: case 2
    const TriangleMesh mesh = grid.extract();

    const float h = grid.grid.step;
    float x = grid.grid.corner[0];
    for (std::uint64_t i = 0; i + 2 < kColumns; ++i) {
        x = x + h;
    }
    ASSERT_NE(x, grid.grid.corner[0] + static_cast<float>(kColumns - 2) * h)
        << "pick a corner and step where "
           "the sum and the product differ";
    const std::array<float, 3> cell = {x, grid.grid.corner[1], grid.grid.corner[2]};
    const auto value = [&](std::size_t corner) { return corner == 1 ? inside : 1.0f; };
    const std::vector<std::uint8_t> edges = edgeList(2, 1);
    ASSERT_EQ(mesh.vertices.size(), edges.size());
    bool fusingMatters = false;
    for (std::size_t v = 0; v < edges.size(); ++v) {
        const T::CellEdge& edge = T::kCellEdges[edges[v]];
        const float t = value(edge.first) / (value(edge.first) - value(edge.second));
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const float from = T::kCornerSteps[edge.first][axis] != 0 ? h : 0.0f;
            const float to = T::kCornerSteps[edge.second][axis] != 0 ? h : 0.0f;
            const float start = cell[axis] + from;
            const float fused = std::fma(t, to - from, start);
            const float separate = start + t * (to - from);
            fusingMatters = fusingMatters || fused != separate;
#if defined(__FMA__)
            EXPECT_EQ(mesh.vertices[v][axis], fused) << "vertex " << v << " axis " << axis;
#else
            EXPECT_EQ(mesh.vertices[v][axis], separate) << "vertex " << v << " axis " << axis;
#endif
        }
    }
    EXPECT_TRUE(fusingMatters) << "pick values where one rounding and two differ";
}

// The grid edges (cube edges and diagonals of the cells' tetrahedra) whose two nodes differ in sign.
std::size_t crossedEdgeCount(const NodeGrid& grid) {
    std::set<std::pair<std::uint64_t, std::uint64_t>> crossed;
    const std::uint64_t nx = grid.grid.columns;
    const std::uint64_t sliceNodes = nx * grid.grid.rows;
    for (std::uint64_t k = 0; k + 1 < grid.grid.slices; ++k) {
        for (std::uint64_t j = 0; j + 1 < grid.grid.rows; ++j) {
            for (std::uint64_t i = 0; i + 1 < nx; ++i) {
                for (const T::CellEdge& edge : T::kCellEdges) {
                    const auto node = [&](std::size_t p) {
                        const auto& s = T::kCornerSteps[p];
                        return (i + s[0]) + (j + s[1]) * nx + (k + s[2]) * sliceNodes;
                    };
                    const std::uint64_t a = node(edge.first);
                    const std::uint64_t b = node(edge.second);
                    if ((grid.values[a] < 0.0f) != (grid.values[b] < 0.0f)) {
                        crossed.insert({a, b});
                    }
                }
            }
        }
    }
    return crossed.size();
}

// Random node values with every boundary node outside: the mesh is closed and consistently oriented, and it
// has exactly one vertex per grid edge that the surface crosses.
TEST(TetrahedraMesher, RandomFieldsGiveClosedMeshesWithOneVertexPerCrossedEdge) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int trial = 0; trial < 40; ++trial) {
        NodeGrid grid(7, 5, 6, 1.0f);
        for (std::uint64_t k = 1; k + 1 < grid.grid.slices; ++k) {
            for (std::uint64_t j = 1; j + 1 < grid.grid.rows; ++j) {
                for (std::uint64_t i = 1; i + 1 < grid.grid.columns; ++i) {
                    grid.at(i, j, k) = value(random);
                }
            }
        }
        const TriangleMesh mesh = grid.extract();
        EXPECT_EQ(mesh.vertices.size(), crossedEdgeCount(grid));
        EXPECT_TRUE(MeshChecks::indicesValidAndAllUsed(mesh));
        EXPECT_EQ(MeshChecks::edgeDefects(mesh), MeshChecks::EdgeDefects{}) << "trial " << trial;
        EXPECT_GE(MeshChecks::enclosedVolume(mesh), 0.0);
    }
}

// The mesher passes over uncrossed cells 64 at a time: a lone inside node, or a lone outside node in an
// inside block, at and beside the words' boundaries still closes its surface.
TEST(TetrahedraMesher, LoneNodesAtTheScansWordBoundariesCloseTheirSurfaces) {
    constexpr std::uint64_t kColumns = 131;
    for (const bool insideBlock : {false, true}) {
        for (const std::uint64_t column : {1, 62, 63, 64, 65, 127, 128, 129}) {
            SCOPED_TRACE(::testing::Message() << (insideBlock ? "outside node " : "inside node ") << column);
            NodeGrid grid(kColumns, 4, 4, 1.0f);
            if (insideBlock) {
                for (std::uint64_t k = 1; k < 3; ++k)
                    for (std::uint64_t j = 1; j < 3; ++j)
                        for (std::uint64_t i = 1; i + 1 < kColumns; ++i)
                            grid.at(i, j, k) = -1.0f;
            }
            grid.at(column, 1, 2) = insideBlock ? 1.0f : -1.0f;
            const TriangleMesh mesh = grid.extract();
            EXPECT_EQ(mesh.vertices.size(), crossedEdgeCount(grid));
            EXPECT_EQ(MeshChecks::edgeDefects(mesh), MeshChecks::EdgeDefects{});
            EXPECT_TRUE(MeshChecks::indicesValidAndAllUsed(mesh));
        }
    }
}

// Bands of rows meshed on a pool's threads, in any order, give the one sweep's mesh bit for bit, however many
// bands (more than rows of cells included).
TEST(TetrahedraMesher, BandsOnThreadsGiveTheSweepsMesh) {
    Fieldcore::ThreadPoolEvaluator pool;
    pool.start(4);
    const Fieldcore::TaskRunner onPool = [&](std::uint64_t count, void (*task)(void*, std::uint64_t),
                                             void* context) { pool.runTasks(count, task, context); };
    std::mt19937 random(77);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    NodeGrid grid(23, 17, 9, 1.0f);
    for (float& v : grid.values)
        v = value(random);
    const TriangleMesh sweep = grid.extract();
    ASSERT_FALSE(sweep.triangles.empty());
    for (std::uint64_t bands : {1, 2, 3, 7, 16, 40}) {
        SCOPED_TRACE(bands);
        for (bool overlapped : {false, true}) {
            SCOPED_TRACE(overlapped);
            const TriangleMesh banded =
                overlapped ? grid.extractOverlapped(onPool, bands) : grid.extract(onPool, bands);
            ASSERT_EQ(banded.vertices.size(), sweep.vertices.size());
            EXPECT_EQ(std::memcmp(banded.vertices.data(), sweep.vertices.data(),
                                  sweep.vertices.size() * sizeof(sweep.vertices[0])),
                      0);
            EXPECT_EQ(banded.triangles, sweep.triangles);
        }
    }
}

// Row by row, every row of every slice is asked for once, at the heights the slice by slice path accumulates;
// grids of fewer than two slices give an empty mesh.
TEST(TetrahedraMesher, OverlappedEvaluatesEachRowOnceWithAccumulatedHeights) {
    const IsosurfaceGrid grid = makeIsosurfaceGrid({0.3, 0.2, 0.1}, {2.5, 1.5, 3.5}, 0.5);
    std::vector<std::array<float, 3>> sliceCorners;
    extractIsosurface(grid,
                      [&](float*, const std::array<float, 3>& corner) { sliceCorners.push_back(corner); });
    std::mutex mutex;
    std::map<std::pair<std::uint64_t, std::uint64_t>, int> asked; // (slice, row) -> times
    Fieldcore::ThreadPoolEvaluator pool;
    pool.start(3);
    const TriangleMesh mesh = extractIsosurfaceOverlapped(
        grid,
        [&](float* slice, const std::array<float, 3>& corner, std::uint64_t row) {
            std::fill_n(slice + row * grid.columns, grid.columns, 1.0f);
            const auto k = static_cast<std::uint64_t>(
                std::find(sliceCorners.begin(), sliceCorners.end(), corner) - sliceCorners.begin());
            std::lock_guard lock(mutex);
            ++asked[{k, row}];
        },
        [&](std::uint64_t count, void (*task)(void*, std::uint64_t), void* context) {
            pool.runTasks(count, task, context);
        },
        4);
    EXPECT_TRUE(mesh.vertices.empty());
    ASSERT_EQ(asked.size(), grid.slices * grid.rows);
    EXPECT_EQ(asked.rbegin()->first, std::pair(grid.slices - 1, grid.rows - 1)); // every corner found
    for (const auto& [key, times] : asked)
        EXPECT_EQ(times, 1) << key.first << " " << key.second;

    for (std::uint64_t slices : {0, 1}) {
        IsosurfaceGrid flat = grid;
        flat.slices = slices;
        EXPECT_TRUE(
            extractIsosurfaceOverlapped(
                flat, [](float*, const std::array<float, 3>&, std::uint64_t) {}, Fieldcore::runTasksInTurn, 4)
                .triangles.empty());
    }
}

TEST(TetrahedraMesher, EvaluatesEachSliceOnceWithAccumulatedHeights) {
    const IsosurfaceGrid grid = makeIsosurfaceGrid({0.3, 0.2, 0.1}, {1.5, 1.5, 1.5}, 1.0);
    std::vector<std::array<float, 3>> corners;
    const TriangleMesh mesh = extractIsosurface(grid, [&](float* output, const std::array<float, 3>& corner) {
        corners.push_back(corner);
        std::fill_n(output, grid.columns * grid.rows, 1.0f);
    });
    EXPECT_TRUE(mesh.vertices.empty());
    ASSERT_EQ(corners.size(), grid.slices);
    float z = grid.corner[2];
    for (const auto& corner : corners) {
        EXPECT_EQ(corner[0], grid.corner[0]);
        EXPECT_EQ(corner[1], grid.corner[1]);
        EXPECT_EQ(corner[2], z);
        z = z + grid.step;
    }
}

// A sphere's signed distance: a smooth closed surface whose volume is known. Marching tetrahedra on linearly
// interpolated distances cuts corners by O(h^2 / R), so the volume error shrinks with the square of the cell
// size.
TEST(TetrahedraMesher, SphereIsClosedOutwardAndItsVolumeConvergesQuadratically) {
    constexpr double kRadius = 1.0;
    constexpr double kRelativeErrorPerSquaredCell = 0.6; // |V - V0| / V0 <= this * (h / R)^2
    const Position centre = {0.137, -0.071, 0.053};
    const double exact = 4.0 / 3.0 * M_PI * kRadius * kRadius * kRadius;
    double previousError = 1.0;
    for (double cellSize : {0.2, 0.1, 0.05}) {
        const IsosurfaceGrid grid = makeIsosurfaceGrid({0, 0, 0}, {1.4, 1.4, 1.4}, cellSize);
        const TriangleMesh mesh =
            extractIsosurface(grid, [&](float* output, const std::array<float, 3>& corner) {
                float y = corner[1];
                for (std::uint64_t r = 0; r < grid.rows; ++r, y = y + grid.step) {
                    float x = corner[0];
                    for (std::uint64_t c = 0; c < grid.columns; ++c, x = x + grid.step) {
                        const double d =
                            std::hypot(x - centre[0], y - centre[1], corner[2] - centre[2]) - kRadius;
                        output[r * grid.columns + c] = static_cast<float>(d);
                    }
                }
            });
        EXPECT_EQ(MeshChecks::edgeDefects(mesh), MeshChecks::EdgeDefects{});
        const double error = std::abs(MeshChecks::enclosedVolume(mesh) - exact) / exact;
        EXPECT_LE(error, kRelativeErrorPerSquaredCell * grid.step * grid.step) << cellSize;
        EXPECT_LT(error, previousError / 2.5) << cellSize;
        previousError = error;
    }
}

} // namespace
