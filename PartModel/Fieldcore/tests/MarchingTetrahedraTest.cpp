/*
 * Checks isosurface meshing by marching tetrahedra from the bottom up: first the constant case
 * tables, then the edge-to-vertex map, then whole meshes, and finally extraction from a built part
 * model. Mesher tests put node values into a NodeGrid, or pass their own slice evaluator, and
 * compare the vertices and triangles with hand-worked positions or with counts from the case
 * tables. Larger meshes are judged by closedness, enclosed volume and convergence. The part model
 * tests share a fixture whose build() has to run before its other members are used.
 */
#include "MeshChecks.h"
#include "PartModelFixture.h"
#include "TetrahedraMesher.h"
#include "ThreadPoolEvaluator.h"

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using namespace Fieldcore;
namespace T = Fieldcore::Tetrahedra;

using Position = std::array<double, 3>;

// Corners are points of the unit cube, so a cell at the origin with spacing 1 has its nodes
// exactly here.
Position cornerPosition(std::size_t corner) {
    const auto& s = T::kCornerSteps[corner];
    return {double(s[0]), double(s[1]), double(s[2])};
}

// Where the surface crosses an edge whose ends hold -1 and 1: t = -1 / (-1 - 1) = 0.5. Halves are
// exact in floating point, so these positions carry no rounding.
Position midpoint(const T::CellEdge& edge) {
    const Position a = cornerPosition(edge.first);
    const Position b = cornerPosition(edge.second);
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

// Looks an edge up by its two corners in the stored direction, so the tests need not know the
// table's numbering. The table holds 7-6, for example, and asking for 6-7 counts as a failure.
std::uint8_t edgeIndex(std::uint8_t first, std::uint8_t second) {
    for (std::size_t e = 0; e < T::kEdgeCount; ++e) {
        if (T::kCellEdges[e].first == first && T::kCellEdges[e].second == second) {
            return static_cast<std::uint8_t>(e);
        }
    }
    // A fatal assertion expands to a plain return, which a function with a result can't use. The
    // failure is recorded and the caller goes on with edge 0.
    ADD_FAILURE() << "no edge " << int(first) << "-" << int(second);
    return 0;
}

// Only the first `count` entries of the edge array belong to the case. Their order is kept,
// because new vertices are numbered in that order.
std::vector<std::uint8_t> edgeList(unsigned cellCase, unsigned variant) {
    const T::CaseEdges& entry = T::kCaseEdges[cellCase][variant];
    return {entry.edges.begin(), entry.edges.begin() + entry.count};
}

// A grid of hand-made node values (indexed by global node index), unit spacing from the origin.
struct NodeGrid {
    // Tests may change corner and step after construction, but not the dimensions, because the
    // size of `values` follows from them.
    IsosurfaceGrid grid;
    std::vector<float> values;

    NodeGrid(std::uint64_t columns, std::uint64_t rows, std::uint64_t slices, float fill)
        : grid{columns, rows, slices, 1.0f, {0.0f, 0.0f, 0.0f}}, values(columns * rows * slices, fill) {}

    // Columns vary fastest, then rows, then slices: in a 3 x 2 x 2 grid, node (1, 0, 1) is 1 + 0 *
    // 3 + 1 * 6 = 7. The range is not checked.
    float& at(std::uint64_t i, std::uint64_t j, std::uint64_t k) {
        return values[i + j * grid.columns + k * grid.columns * grid.rows];
    }

    // Feeds the stored values to the mesher one slice at a time, through an evaluator that ignores
    // the position it is given.
    TriangleMesh extract(const Fieldcore::TaskRunner& run = Fieldcore::runTasksInTurn,
                         std::uint64_t bands = 1) const {
        const std::uint64_t sliceNodes = grid.columns * grid.rows;
        // Local to the call, so each extraction starts again at the bottom. It is a plain counter,
        // so evaluator calls must not overlap even when `run` uses several threads.
        std::uint64_t slice = 0; // slices are asked for bottom up, each once
        return extractIsosurface(
            grid,
            [&](float* output, const std::array<float, 3>&) {
                std::copy_n(values.begin() + slice++ * sliceNodes, sliceNodes, output);
            },
            run, bands);
    }
};

// One cell whose corner p has value values[p].
TriangleMesh extractCell(const std::array<float, 8>& values) {
    NodeGrid cell(2, 2, 2, 0.0f);
    // Corner numbers go round a face while node indices go row by row: corner 2 at (1, 1, 0) is
    // node 3 and corner 3 at (0, 1, 0) is node 2. Copying the array straight into the node values
    // would swap them.
    for (std::size_t p = 0; p < 8; ++p) {
        const auto& s = T::kCornerSteps[p];
        cell.at(s[0], s[1], s[2]) = values[p];
    }
    return cell.extract();
}

void expectVertexAt(const TriangleMesh& mesh, std::size_t index, const Position& expected) {
    // The fatal check ends only this helper, which is enough to keep the reads below in range. The
    // comparison allows a few units in the last place, so it does not show bit equality.
    ASSERT_LT(index, mesh.vertices.size());
    for (std::size_t axis = 0; axis < 3; ++axis) {
        EXPECT_FLOAT_EQ(mesh.vertices[index][axis], expected[axis]) << "vertex " << index << " axis " << axis;
    }
}

// EdgeVertexMap tells (a, b) from (b, a), so an edge's direction must not depend on the cell or
// the grid size. In the 5 x 3 grid corner 7 is node 5 + 15 = 20 and corner 6 is node 21, so that
// edge has to run 7-6.
TEST(TetrahedraCaseTables, EdgesRunFromTheLowerNodeIndex) {
    for (const auto& [nx, ny] : {std::pair<std::uint64_t, std::uint64_t>{2, 2}, {5, 3}, {1000, 7}}) {
        IsosurfaceGrid grid{nx, ny, 2, 1.0f, {}};
        for (const T::CellEdge& edge : T::kCellEdges) {
            const auto index = [&](std::size_t p) {
                const auto& s = T::kCornerSteps[p];
                return s[0] + s[1] * grid.columns + s[2] * grid.columns * grid.rows;
            };
            EXPECT_LT(index(edge.first), index(edge.second)) << int(edge.first) << "-" << int(edge.second);
        }
    }
}

// Each tetrahedron's signed volume is a sixth of the determinant of its three edge vectors from
// the first corner. Swapping two corners would turn the sign negative.
TEST(TetrahedraCaseTables, TetrahedraArePositiveAndFillTheCube) {
    double volume = 0.0;
    for (const auto& tetrahedron : T::kTetrahedra) {
        const Position p0 = cornerPosition(tetrahedron[0]);
        Position d[3];
        for (std::size_t q = 0; q < 3; ++q) {
            const Position p = cornerPosition(tetrahedron[q + 1]);
            d[q] = {p[0] - p0[0], p[1] - p0[1], p[2] - p0[2]};
        }
        const double determinant = d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) -
                                   d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
                                   d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
        EXPECT_GT(determinant, 0.0);
        volume += determinant / 6.0;
    }
    // Corner coordinates are whole numbers, so the determinants are exact, but sixths are not. The
    // sum is therefore compared with a tolerance of a few units in the last place.
    EXPECT_DOUBLE_EQ(volume, 1.0);
}

TEST(TetrahedraCaseTables, AtMostTwelveTrianglesAndOnlyTheAlternatingCasesReachIt) {
    std::set<unsigned> twelve;
    for (unsigned cellCase = 0; cellCase < T::kCaseCount; ++cellCase) {
        EXPECT_LE(T::kCaseTriangles[cellCase].count, T::kMaxCaseTriangles);
        if (T::kCaseTriangles[cellCase].count == T::kMaxCaseTriangles) {
            twelve.insert(cellCase);
        }
    }
    // The cases form complementary pairs that add up to 255: 53 with 202, 92 with 163 and 105 with
    // 150. Swapping inside and outside leaves the same edges crossed.
    EXPECT_EQ(twelve, (std::set<unsigned>{53, 92, 105, 150, 163, 202}));
    // With all corners outside (0) or all inside (255) no edge is crossed.
    EXPECT_EQ(T::kCaseTriangles[0].count, 0);
    EXPECT_EQ(T::kCaseTriangles[255].count, 0);
}

// Bit p of a case number is set when corner p is inside, so an edge is active when the bits of its
// two ends differ.
TEST(TetrahedraCaseTables, EdgeListsHoldAtMostThirteenActiveEdges) {
    std::size_t longest = 0;
    for (unsigned cellCase = 0; cellCase < T::kCaseCount; ++cellCase) {
        for (unsigned variant = 0; variant < T::kVariantCount; ++variant) {
            longest = std::max<std::size_t>(longest, T::kCaseEdges[cellCase][variant].count);
            for (std::uint8_t e : edgeList(cellCase, variant)) {
                const T::CellEdge& edge = T::kCellEdges[e];
                EXPECT_NE((cellCase >> edge.first) & 1u, (cellCase >> edge.second) & 1u);
            }
        }
    }
    // Equality and not a bound: the constant must be neither too small for the tables nor larger
    // than they need.
    EXPECT_EQ(longest, T::kMaxCaseEdges);
}

// 65 is 1 + 64, so the opposite corners 0 and 6 are inside. The diagonal 0-6 joins them and is not
// crossed, which leaves the other edges that touch either corner. The order is compared as well as
// the set.
TEST(TetrahedraCaseTables, Case65HasTenActiveEdgesAndTenTriangles) {
    const std::vector<std::uint8_t> expected = {
        edgeIndex(0, 4), edgeIndex(0, 3), edgeIndex(0, 7), edgeIndex(0, 1), edgeIndex(2, 6),
        edgeIndex(7, 6), edgeIndex(0, 2), edgeIndex(5, 6), edgeIndex(4, 6), edgeIndex(1, 6)};
    EXPECT_EQ(edgeList(65, 0), expected);
    EXPECT_EQ(T::kCaseTriangles[65].count, 10);
}

// The variant's bits name neighbours that were meshed earlier. In case 1, bit 1 drops the edges on
// the x = 0 face (0-4, 0-3, 0-7) and bit 4 those on the z = 0 face (0-3, 0-1, 0-2). With all bits
// set only 0-6, which runs through the cell's interior, is left.
TEST(TetrahedraCaseTables, VariantsLeaveOutTheEdgesOfEarlierNeighbours) {
    EXPECT_EQ(edgeList(1, 1), (std::vector<std::uint8_t>{edgeIndex(0, 1), edgeIndex(0, 2), edgeIndex(0, 6)}));
    EXPECT_EQ(edgeList(1, 4), (std::vector<std::uint8_t>{edgeIndex(0, 4), edgeIndex(0, 7), edgeIndex(0, 6)}));
    EXPECT_EQ(edgeList(1, 7), (std::vector<std::uint8_t>{edgeIndex(0, 6)}));
}

// Seen from outside every triangle runs counter-clockwise: its normal points from the inside corners of its
// edges towards their outside corners.
TEST(TetrahedraCaseTables, TrianglesFaceFromInsideToOutside) {
    for (unsigned cellCase = 1; cellCase + 1 < T::kCaseCount; ++cellCase) {
        const T::CaseTriangles& entry = T::kCaseTriangles[cellCase];
        for (std::size_t n = 0; n < entry.count; ++n) {
            Position corners[3];
            // Sum of the steps from inside to outside over the triangle's three edges. It needs no
            // normalising, because only the sign of the product below counts.
            Position outward = {0, 0, 0};
            for (std::size_t v = 0; v < 3; ++v) {
                const T::CellEdge& edge = T::kCellEdges[entry.edges[n][v]];
                const bool firstInside = (cellCase >> edge.first) & 1u;
                // An edge with both ends on one side has no direction from inside to outside, so
                // the test stops there.
                ASSERT_NE(firstInside, bool((cellCase >> edge.second) & 1u)) << "case " << cellCase;
                corners[v] = midpoint(edge);
                const Position in = cornerPosition(firstInside ? edge.first : edge.second);
                const Position out = cornerPosition(firstInside ? edge.second : edge.first);
                for (std::size_t axis = 0; axis < 3; ++axis) {
                    outward[axis] += out[axis] - in[axis];
                }
            }
            const Position u = {corners[1][0] - corners[0][0], corners[1][1] - corners[0][1],
                                corners[1][2] - corners[0][2]};
            const Position w = {corners[2][0] - corners[0][0], corners[2][1] - corners[0][1],
                                corners[2][2] - corners[0][2]};
            const Position normal = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                     u[0] * w[1] - u[1] * w[0]};
            // For the triangle {2, 4, 1} of the single cell with corner 0 inside, u = (0.5, 0,
            // -0.5) and w = (0, 0, -0.5), so the normal is (0, 0.25, 0). Its edges 0-7, 0-2 and
            // 0-3 sum to (1, 3, 1) and the product is 0.75. Zero fails too, which rules out
            // triangles without area.
            EXPECT_GT(normal[0] * outward[0] + normal[1] * outward[1] + normal[2] * outward[2], 0.0)
                << "case " << cellCase << " triangle " << n;
        }
    }
}

TEST(EdgeVertexMap, FindsEveryEntryAcrossGrowth) {
    EdgeVertexMap map;
    EXPECT_EQ(map.find(0, 1), EdgeVertexMap::kNotFound);
    constexpr std::uint64_t kEntries = 20000;
    // The keys (0, 101), (7, 108), (14, 115) and so on are distinct and each value is its own n,
    // so a lookup that lands on another entry gives a wrong number.
    for (std::uint64_t n = 0; n < kEntries; ++n) {
        map.insert(n * 7, n * 7 + 101, n);
    }
    EXPECT_EQ(map.size(), kEntries);
    for (std::uint64_t n = 0; n < kEntries; ++n) {
        ASSERT_EQ(map.find(n * 7, n * 7 + 101), n);
    }
    // Entry 1 has the key (7, 108). A matching first half is not enough, and neither is the same
    // pair in reverse.
    EXPECT_EQ(map.find(7, 7 + 100), EdgeVertexMap::kNotFound);
    EXPECT_EQ(map.find(7 + 101, 7), EdgeVertexMap::kNotFound);

    // Cleared, it keeps nothing and takes new entries, also ones with old keys.
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.find(0, 101), EdgeVertexMap::kNotFound);
    // This key held 1 before and must now give 5, while (14, 115), the old entry 2, must stay
    // gone.
    map.insert(7, 108, 5);
    EXPECT_EQ(map.find(7, 108), 5u);
    EXPECT_EQ(map.find(14, 115), EdgeVertexMap::kNotFound);
}

// All crossings are midpoints, and the vertices follow the case's edge list: 0-4, 0-3, 0-7, 0-1,
// 0-2, 0-6. The triangle list is compared in full, so a change in triangle order or in a
// triangle's first corner fails here even when the surface is the same.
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

// A single cell has no earlier neighbours, so it creates every vertex of variant 0 itself, in the
// order of that edge list.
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

// The rule amounts to !(value >= 0). NaN fails every ordered comparison and so counts as inside,
// while -0.0 compares equal to zero and is outside.
TEST(TetrahedraMesher, InsideMeansNotGreaterOrEqualZero) {
    struct Case {
        float value;
        bool inside;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case c : {Case{-1.0f, true}, Case{-inf, true}, Case{std::nanf(""), true}, Case{0.0f, false},
                         Case{-0.0f, false}, Case{1e-30f, false}, Case{inf, false}}) {
        const TriangleMesh mesh = extractCell({c.value, 1, 1, 1, 1, 1, 1, 1});
        // Only the triangle count is compared. With t = a / (a - b), minus infinity and NaN both
        // give NaN, so vertex positions would say nothing here.
        EXPECT_EQ(mesh.triangles.size(), c.inside ? 5u : 0u) << c.value;
    }
}

// The zero corner is outside, so this is still case 1 with its five triangles. On edge 0-1, t = -1
// / (-1 - 0) = 1 moves the vertex all the way to corner 1.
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
        // The first cell uses variant 0 and its vertices take the lowest indices. Case 1 has six
        // active edges, so without reuse the second cell would add six vertices instead of three.
        const std::size_t firstVertices = T::kCaseEdges[c.firstCase][0].count;
        ASSERT_EQ(mesh.vertices.size(), firstVertices + 3);
        for (std::size_t v = 0; v < 3; ++v) {
            expectVertexAt(mesh, firstVertices + v, c.ownVertices[v]);
        }
        // Triangles are not shared: both cells contribute their full set, whichever of them made
        // the vertices.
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
    // Node (11, 0, 0) belongs to cell 10 alone, so the mesh holds just that cell's vertices.
    grid.at(kColumns - 1, 0, 0) = inside; // corner 1 of the last cell of the row: case 2
    const TriangleMesh mesh = grid.extract();

    const float h = grid.grid.step;
    float x = grid.grid.corner[0];
    // Cell 10 is the last of the row, so its x takes ten additions. It lies in the first row and
    // slab, so y and z need none.
    for (std::uint64_t i = 0; i + 2 < kColumns; ++i) {
        x = x + h;
    }
    ASSERT_NE(x, grid.grid.corner[0] + static_cast<float>(kColumns - 2) * h)
        << "pick a corner and step where "
           "the sum and the product differ";
    const std::array<float, 3> cell = {x, grid.grid.corner[1], grid.grid.corner[2]};
    const auto value = [&](std::size_t corner) { return corner == 1 ? inside : 1.0f; };
    // Variant 1, because the cell's only earlier neighbour is the one before it in the row.
    const std::vector<std::uint8_t> edges = edgeList(2, 1);
    ASSERT_EQ(mesh.vertices.size(), edges.size());
    bool fusingMatters = false;
    for (std::size_t v = 0; v < edges.size(); ++v) {
        const T::CellEdge& edge = T::kCellEdges[edges[v]];
        // t is measured from the edge's first corner, whether that is inside or not. Where corner
        // 1 comes first it is -0.37 / -1.37, about 0.27; on edge 0-1 it is 1 / 1.37, about 0.73.
        const float t = value(edge.first) / (value(edge.first) - value(edge.second));
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const float from = T::kCornerSteps[edge.first][axis] != 0 ? h : 0.0f;
            const float to = T::kCornerSteps[edge.second][axis] != 0 ? h : 0.0f;
            const float start = cell[axis] + from;
            // fma rounds once, at the end, while the separate form rounds the product and then the
            // sum. The results can differ in the last bit, which the exact comparisons below
            // notice.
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
    // At least one coordinate has to tell the two forms apart, or the checks above would pass with
    // either.
    EXPECT_TRUE(fusingMatters) << "pick values where one rounding and two differ";
}

// Random node values with every boundary node outside: the mesh is closed and consistently oriented, and it
// has exactly one vertex per grid edge that the surface crosses.
TEST(TetrahedraMesher, RandomFieldsGiveClosedMeshesWithOneVertexPerCrossedEdge) {
    // One generator runs through all the trials, so they get different values, and the fixed seed
    // repeats the sequence on each run.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int trial = 0; trial < 40; ++trial) {
        NodeGrid grid(7, 5, 6, 1.0f);
        // Leaves out the first and last index on each axis, so 5 x 3 x 4 = 60 nodes are random and
        // the surface can't reach the grid's border.
        for (std::uint64_t k = 1; k + 1 < grid.grid.slices; ++k) {
            for (std::uint64_t j = 1; j + 1 < grid.grid.rows; ++j) {
                for (std::uint64_t i = 1; i + 1 < grid.grid.columns; ++i) {
                    grid.at(i, j, k) = value(random);
                }
            }
        }
        const TriangleMesh mesh = grid.extract();

        // Neighbouring cells meet the same grid edge, so the set keeps each pair of global indices
        // once. The table's fixed edge direction makes the pair the same from either cell.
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
                        // Testing for less than zero matches the mesher's inside rule here,
                        // because none of these values is NaN.
                        if ((grid.values[a] < 0.0f) != (grid.values[b] < 0.0f)) {
                            crossed.insert({a, b});
                        }
                    }
                }
            }
        }
        EXPECT_EQ(mesh.vertices.size(), crossed.size());
        EXPECT_TRUE(MeshChecks::indicesValidAndAllUsed(mesh));
        EXPECT_EQ(MeshChecks::edgeDefects(mesh), MeshChecks::EdgeDefects{}) << "trial " << trial;
        EXPECT_GE(MeshChecks::enclosedVolume(mesh), 0.0);
    }
}

// Bands of rows meshed on a pool's threads, in any order, give the one sweep's mesh bit for bit, however many
// bands (more than rows of cells included).
TEST(TetrahedraMesher, BandsOnThreadsGiveTheSweepsMesh) {
    Fieldcore::ThreadPoolEvaluator pool;
    pool.start(4);
    // Holds the pool by reference, so it must not be called after the pool is gone.
    const Fieldcore::TaskRunner onPool = [&](std::uint64_t count, void (*task)(void*, std::uint64_t),
                                             void* context) { pool.runTasks(count, task, context); };
    std::mt19937 random(77);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    NodeGrid grid(23, 17, 9, 1.0f);
    // Here the border nodes are random too, so the surface may leave the grid on any side.
    for (float& v : grid.values)
        v = value(random);
    const TriangleMesh sweep = grid.extract();
    ASSERT_FALSE(sweep.triangles.empty());
    // 17 rows of nodes make 16 rows of cells: 7 does not divide them evenly, 16 leaves one row per
    // band, and 40 is more than there are rows.
    for (std::uint64_t bands : {2, 3, 7, 16, 40}) {
        SCOPED_TRACE(bands);
        const TriangleMesh banded = grid.extract(onPool, bands);
        ASSERT_EQ(banded.vertices.size(), sweep.vertices.size());
        // The sizes are compared first, which keeps memcmp within both arrays. Comparing bytes is
        // stricter than ==, which takes 0.0 and -0.0 as equal.
        EXPECT_EQ(std::memcmp(banded.vertices.data(), sweep.vertices.data(),
                              sweep.vertices.size() * sizeof(sweep.vertices[0])),
                  0);
        EXPECT_EQ(banded.triangles, sweep.triangles);
    }
}

// The expected counts fit 2 * ceil(halfExtent / cellSize) per axis. A half extent of 1.5 with cell
// size 1 gives 2 * 2 = 4 nodes and a step of 3 / 4 = 0.75, finer than asked for. A half extent of
// 0.1 with cell size 0.5 still gives two nodes, and the step stays at the 0.5 of the longer axes.
TEST(IsosurfaceGrid, CountsSpacingAndCorner) {
    struct Case {
        Position halfExtent;
        double cellSize;
        std::uint64_t columns, rows, slices;
        float step;
    };
    const Position origin = {10.0, -20.0, 5.0};
    for (const Case& c : {Case{{1, 1, 1}, 1.0, 2, 2, 2, 1.0f}, Case{{1.5, 1.5, 1.5}, 1.0, 4, 4, 4, 0.75f},
                          Case{{10, 1, 10}, 1.0, 20, 2, 20, 1.0f}, Case{{1, 3, 0.1}, 0.5, 4, 12, 2, 0.5f}}) {
        const IsosurfaceGrid grid = makeIsosurfaceGrid(origin, c.halfExtent, c.cellSize);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(grid.slices, c.slices);
        EXPECT_EQ(grid.step, c.step);
        for (std::size_t axis = 0; axis < 3; ++axis) {
            // The subtraction runs in double and is rounded to float once, at the end.
            EXPECT_EQ(grid.corner[axis], float(origin[axis] - c.halfExtent[axis]));
        }
    }
}

// NaN is among the bad values because it fails every ordered comparison: a test such as half <= 0
// alone would let it through.
TEST(IsosurfaceGrid, RejectsBadCellSizesAndHalfExtents) {
    const double nan = std::nan("");
    const Position origin = {0, 0, 0};
    for (double cellSize : {0.0, -0.0, -1.0, nan, std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(makeIsosurfaceGrid(origin, {1, 1, 1}, cellSize), std::invalid_argument) << cellSize;
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        // One axis is bad at a time, so a check that skips an axis fails here. Infinity is not in
        // this list, because an infinite half extent has to fail as out of memory instead.
        for (double half : {0.0, -2.0, nan}) {
            Position halfExtent = {1, 1, 1};
            halfExtent[axis] = half;
            EXPECT_THROW(makeIsosurfaceGrid(origin, halfExtent, 0.5), std::invalid_argument)
                << axis << " " << half;
        }
    }
}

TEST(IsosurfaceGrid, GridsBeyondSixtyFourBitsFailAsOutOfMemory) {
    const Position origin = {0, 0, 0};
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(makeIsosurfaceGrid(origin, {inf, 1, 1}, 1.0), std::bad_alloc);
    EXPECT_THROW(makeIsosurfaceGrid(origin, {1e300, 1, 1}, 1.0), std::bad_alloc);
    // 1 / 1e-320 overflows to infinity, so a tiny cell size ends up like an infinite box.
    EXPECT_THROW(makeIsosurfaceGrid(origin, {1, 1, 1}, 1e-320), std::bad_alloc);
    // Both sides have 2e10 nodes, so one slice has 4e20, beyond 2^64 (about 1.8e19).
    EXPECT_THROW(makeIsosurfaceGrid(origin, {1e9, 1e9, 1}, 0.1), std::bad_alloc);    // slice bytes
    // A slice of 2e4 x 2e4 = 4e8 nodes fits, but 2e13 slices bring the total to 8e21.
    EXPECT_THROW(makeIsosurfaceGrid(origin, {1e3, 1e3, 1e12}, 0.1), std::bad_alloc); // node indices
}

// The field is 1 everywhere, so no vertex is made and the test can look just at what the evaluator
// is asked for. The grid has 4 nodes per axis and a step of 0.75.
TEST(TetrahedraMesher, EvaluatesEachSliceOnceWithAccumulatedHeights) {
    const IsosurfaceGrid grid = makeIsosurfaceGrid({0.3, 0.2, 0.1}, {1.5, 1.5, 1.5}, 1.0);
    std::vector<std::array<float, 3>> corners;
    const TriangleMesh mesh = extractIsosurface(grid, [&](float* output, const std::array<float, 3>& corner) {
        corners.push_back(corner);
        std::fill_n(output, grid.columns * grid.rows, 1.0f);
    });
    EXPECT_TRUE(mesh.vertices.empty());
    ASSERT_EQ(corners.size(), grid.slices);
    // Heights are summed step by step, like cell positions along a row. A product of index and
    // step could round differently and fail the exact comparison.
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
        // With cell size 0.2 the 14 nodes of an axis run from -1.4 to -1.4 + 13 * 0.2 = 1.2, one
        // step short of the box. The sphere reaches 1.137 at most, so it still closes inside the
        // grid.
        const IsosurfaceGrid grid = makeIsosurfaceGrid({0, 0, 0}, {1.4, 1.4, 1.4}, cellSize);
        const TriangleMesh mesh =
            extractIsosurface(grid, [&](float* output, const std::array<float, 3>& corner) {
                // Positions are summed rather than multiplied, as the mesher does it, so the
                // distances belong to the nodes as the mesher places them.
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
        // The radius is 1, so (h / R)^2 is the step squared. The coarsest grid may be off by 0.6 *
        // 0.04 = 0.024.
        EXPECT_LE(error, kRelativeErrorPerSquaredCell * grid.step * grid.step) << cellSize;
        // Halving the cell size cuts a quadratic error to about a quarter and a linear one to a
        // half. The factor 2.5 tells them apart and leaves some slack. The first size only has to
        // get below 1 / 2.5 = 0.4.
        EXPECT_LT(error, previousError / 2.5) << cellSize;
        previousError = error;
    }
}

// Extraction through the public path: a part model built from runs, its extractor, its box.
class PartModelExtraction : public ::testing::Test {
protected:
    // Call it once, at the start of a test. It fills all the members, and `parameters` is a view
    // into the object that `model` owns.
    void build(const std::vector<FieldcoreTest::TestRun>& runs) {
        model = FieldcoreTest::buildPartModel(runs);
        parameters = Fieldcore::query<IFieldcorePartModelParameters>(*model);
        ASSERT_NE(parameters, nullptr);
        extractor = parameters->createIsosurfaceExtractor();
        ASSERT_NE(extractor, nullptr);
    }

    // The model's bounding box grown by `margin` on every side, as centre and half sizes.
    std::pair<Position, Position> boxAround(double margin) {
        const BoundingBox box = parameters->getBoundingBox();
        Position origin, halfExtent;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            // With min 0, max 10 and a margin of 0.5 this gives centre 5 and half size 5.5.
            origin[axis] = (box.min[axis] + box.max[axis]) / 2;
            halfExtent[axis] = (box.max[axis] - box.min[axis]) / 2 + margin;
        }
        return {origin, halfExtent};
    }

    std::unique_ptr<IPeloUnknown> model;
    IFieldcorePartModelParameters* parameters = nullptr;
    // Members are destroyed in reverse order of declaration, so this has to stay below `model`.
    std::unique_ptr<IFieldcoreIsosurfaceExtractor> extractor; // released before the model
};

// A straight bead from (x0, y0, z0) along x, width 4 and height 2 (flat half width F = 1, radius 1).
constexpr double kBeadLength = 10.0;
constexpr double kHalfHeight = 1.0;
constexpr double kFlatHalfWidth = 1.0;
const Position kBeadStart = {0.1234, 0.0571, 0.0317}; // off the grid planes, so no node sits on a flat face

// The points lie on one line along the bead's underside. Its centre is kHalfHeight above them,
// which is why the tests below add that to the start height.
std::vector<FieldcoreTest::TestRun> straightBead() {
    FieldcoreTest::TestRun run;
    run.points = {FieldcoreTest::point(kBeadStart[0], kBeadStart[1], kBeadStart[2]),
                  FieldcoreTest::point(kBeadStart[0] + kBeadLength / 2, kBeadStart[1], kBeadStart[2]),
                  FieldcoreTest::point(kBeadStart[0] + kBeadLength, kBeadStart[1], kBeadStart[2])};
    run.parameters = FieldcoreTest::runParameters(2 * (kFlatHalfWidth + kHalfHeight), 2 * kHalfHeight);
    return {run};
}

// The swept stadium (area 4 F r + pi r^2 times the length) plus its two caps, which together make the stadium
// revolved about its up axis: a cylinder of radius F and height 2 r plus a half-disc of radius r swept round
// it.
double straightBeadVolume() {
    // With f = r = 1 the swept part is 10 * (4 + pi), about 71.42, and the caps add 6.28 + 9.87 +
    // 4.19, which makes about 91.76.
    const double f = kFlatHalfWidth;
    const double r = kHalfHeight;
    return kBeadLength * (4 * f * r + M_PI * r * r) + 2 * M_PI * f * f * r + M_PI * M_PI * f * r * r +
           4.0 / 3.0 * M_PI * r * r * r;
}

// The rounded sides are cut like the sphere's surface: the relative volume error stays below
// kRelativeErrorPerSquaredCell * (h / r)^2 and shrinks with the square of the cell size.
TEST_F(PartModelExtraction, BeadInsideTheBoxIsClosedOutwardWithTheSweptVolume) {
    constexpr double kRelativeErrorPerSquaredCell = 0.15;
    build(straightBead());
    const double exact = straightBeadVolume();
    double previousError = 1.0;
    for (double cellSize : {0.2, 0.1, 0.05}) {
        // Two cells of margin, because the grid's last node lies one step short of the box. A
        // single cell could leave the bead's far side on the border and the mesh open.
        const auto [origin, halfExtent] = boxAround(2 * cellSize);
        const TriangleMesh mesh = extractor->extract(origin, halfExtent, cellSize);
        EXPECT_TRUE(MeshChecks::indicesValidAndAllUsed(mesh));
        EXPECT_EQ(MeshChecks::edgeDefects(mesh), MeshChecks::EdgeDefects{}) << cellSize;
        const double volume = MeshChecks::enclosedVolume(mesh);
        const double error = std::abs(volume - exact) / exact;
        const double h = cellSize / kHalfHeight;
        // At cell size 0.2 this allows 0.15 * 0.04 = 0.006 of the volume, about 0.55.
        EXPECT_LE(error, kRelativeErrorPerSquaredCell * h * h) << cellSize << " volume " << volume;
        EXPECT_LT(error, previousError / 2.5) << cellSize;
        previousError = error;
    }
}

TEST_F(PartModelExtraction, TheSameArgumentsGiveTheSameMesh) {
    build(straightBead());
    const auto [origin, halfExtent] = boxAround(0.5);
    const TriangleMesh first = extractor->extract(origin, halfExtent, 0.2);
    const TriangleMesh second = extractor->extract(origin, halfExtent, 0.2);
    // Keeps two empty meshes from passing as equal. The comparisons below are exact and cover the
    // order of vertices and triangles.
    EXPECT_FALSE(first.triangles.empty());
    EXPECT_EQ(first.vertices, second.vertices);
    EXPECT_EQ(first.triangles, second.triangles);
    const auto other = parameters->createIsosurfaceExtractor();
    EXPECT_EQ(other->extract(origin, halfExtent, 0.2).vertices, first.vertices);
}

TEST_F(PartModelExtraction, BoxesWithoutASurfaceGiveEmptyMeshes) {
    build(straightBead());
    // The middle of the bead. The box reaches 0.5 each way and the surface is 1 away, so all nodes
    // are inside and the cells are case 255.
    const Position inside = {kBeadStart[0] + 5, kBeadStart[1], kBeadStart[2] + kHalfHeight};
    const TriangleMesh within = extractor->extract(inside, {0.5, 0.5, 0.5}, 0.1);
    EXPECT_TRUE(within.vertices.empty());
    EXPECT_TRUE(within.triangles.empty());
    // The bead ends near x = 12 and this box starts at 48, so all nodes are outside and the cells
    // are case 0.
    const TriangleMesh away = extractor->extract({50, 50, 50}, {2, 2, 2}, 0.25);
    EXPECT_TRUE(away.vertices.empty());
    EXPECT_TRUE(away.triangles.empty());
}

TEST_F(PartModelExtraction, ASurfaceLeavingTheBoxIsOpenThereAndEveryIndexResolves) {
    build(straightBead());
    auto [origin, halfExtent] = boxAround(0.5);
    origin[2] =
        kBeadStart[2] + kHalfHeight + halfExtent[2]; // the bottom face now cuts the bead at its centre
    const TriangleMesh mesh = extractor->extract(origin, halfExtent, 0.2);
    EXPECT_FALSE(mesh.triangles.empty());
    EXPECT_TRUE(MeshChecks::indicesValidAndAllUsed(mesh));
    const MeshChecks::EdgeDefects defects = MeshChecks::edgeDefects(mesh);
    // Edges along the cut have a triangle on one side only, so unpaired edges are expected here,
    // but repeated ones are not.
    EXPECT_GT(defects.unpaired, 0u);
    EXPECT_EQ(defects.repeated, 0u);
}

TEST_F(PartModelExtraction, BadArgumentsThrowAndTheModelStaysUsable) {
    build(straightBead());
    const auto [origin, halfExtent] = boxAround(0.5);
    EXPECT_THROW(extractor->extract(origin, halfExtent, 0.0), std::invalid_argument);
    EXPECT_THROW(extractor->extract(origin, halfExtent, std::nan("")), std::invalid_argument);
    EXPECT_THROW(extractor->extract(origin, {1, -1, 1}, 0.2), std::invalid_argument);
    // 2e13 nodes per side make 4e26 per slice, beyond 64 bits.
    EXPECT_THROW(extractor->extract(origin, {1e10, 1e10, 1}, 1e-3), std::bad_alloc);
    // The same extractor has to work after the failed calls.
    EXPECT_FALSE(extractor->extract(origin, halfExtent, 0.2).triangles.empty());
    // The point is 3 above the bead's centre and the surface is 1 above it, so the distance is 2.
    EXPECT_NEAR(parameters->evaluatePoint(kBeadStart[0] + 5, kBeadStart[1], kBeadStart[2] + kHalfHeight + 3),
                3 - kHalfHeight, 1e-5);
}

TEST_F(PartModelExtraction, TheExtractorAnswersItsOwnInterfacesOnly) {
    build(straightBead());
    // dynamic_cast goes by the object's real type, so it finds the root even if the extractor
    // interface does not derive from it.
    auto* root = dynamic_cast<IPeloUnknown*>(extractor.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->queryInterface(interfaceIdOf<IPeloUnknown>), root);
    EXPECT_EQ(root->queryInterface(interfaceIdOf<IFieldcoreIsosurfaceExtractor>), extractor.get());
    // The model that made the extractor answers this one; the extractor does not pass the request
    // on.
    EXPECT_EQ(root->queryInterface(interfaceIdOf<IFieldcorePartModelParameters>), nullptr);
    EXPECT_EQ(root->queryInterface(interfaceIdOf<IFieldcoreStorage>), nullptr);
}

} // namespace
