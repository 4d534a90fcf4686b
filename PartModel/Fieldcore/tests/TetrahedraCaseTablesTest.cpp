// The tetrahedra case tables: edge direction, the six tetrahedra, the triangle and edge lists of each case.
#include "TetrahedraCells.h"
#include "TetrahedraMesher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace Fieldcore;
using namespace FieldcoreTest;
namespace T = Fieldcore::Tetrahedra;

// Checks the constant case tables against geometry computed from the corner steps, without running
// the mesher. A cell case is a number whose bit p is set when corner p is inside, and an edge is
// active when its two corners differ in that bit. The tests begin with the edges and tetrahedra of
// the unit cell, then look at the triangle and edge lists built on them. The tests share no state,
// so they can run in any order.
TEST(TetrahedraCaseTables, EdgesRunFromTheLowerNodeIndex) {
    for (const auto& [nx, ny] : {std::pair<std::uint64_t, std::uint64_t>{2, 2}, {5, 3}, {1000, 7}}) {
        IsosurfaceGrid grid{nx, ny, 2, 1.0f, {}};
        for (const T::CellEdge& edge : T::kCellEdges) {
            // The global node index of corner p of the first cell. In the 5 x 3 grid, edge 7-6
            // runs from 5 + 15 = 20 to 1 + 5 + 15 = 21, so node order, not corner number, decides
            // which corner comes first.
            const auto index = [&](std::size_t p) {
                const auto& s = T::kCornerSteps[p];
                return s[0] + s[1] * grid.columns + s[2] * grid.columns * grid.rows;
            };
            EXPECT_LT(index(edge.first), index(edge.second)) << int(edge.first) << "-" << int(edge.second);
        }
    }
}

TEST(TetrahedraCaseTables, TetrahedraArePositiveAndFillTheCube) {
    double volume = 0.0;
    for (const auto& tetrahedron : T::kTetrahedra) {
        const Position p0 = cornerPosition(tetrahedron[0]);
        Position d[3];
        for (std::size_t q = 0; q < 3; ++q) {
            const Position p = cornerPosition(tetrahedron[q + 1]);
            d[q] = {p[0] - p0[0], p[1] - p0[1], p[2] - p0[2]};
        }
        // The determinant of the three edge vectors from the first corner is six times the signed
        // volume. Swapping two corners would flip its sign, so a positive value fixes the corner
        // order as well as the size.
        const double determinant = d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) -
                                   d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
                                   d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
        EXPECT_GT(determinant, 0.0);
        volume += determinant / 6.0;
    }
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
    // A tetrahedron gives at most two triangles, when its corners are split two and two, so twelve
    // needs that split in all six. The cases form complementary pairs adding up to 255, such as 53
    // and 202: exchanging inside and outside leaves the same edges active.
    EXPECT_EQ(twelve, (std::set<unsigned>{53, 92, 105, 150, 163, 202}));
    EXPECT_EQ(T::kCaseTriangles[0].count, 0);
    EXPECT_EQ(T::kCaseTriangles[255].count, 0);
}

TEST(TetrahedraCaseTables, EdgeListsHoldAtMostThirteenActiveEdges) {
    std::size_t longest = 0;
    for (unsigned cellCase = 0; cellCase < T::kCaseCount; ++cellCase) {
        for (unsigned variant = 0; variant < T::kVariantCount; ++variant) {
            longest = std::max<std::size_t>(longest, T::kCaseEdges[cellCase][variant].count);
            for (std::uint8_t e : edgeList(cellCase, variant)) {
                const T::CellEdge& edge = T::kCellEdges[e];
                // The shifted bits differ exactly when the surface crosses the edge.
                EXPECT_NE((cellCase >> edge.first) & 1u, (cellCase >> edge.second) & 1u);
            }
        }
    }
    EXPECT_EQ(longest, T::kMaxCaseEdges);
}

TEST(TetrahedraCaseTables, Case65HasTenActiveEdgesAndTenTriangles) {
    // 65 is 1 + 64, so corners 0 and 6 are inside. Edge 0-6 joins two inside corners and is
    // therefore absent. The order is part of the check, as the mesher creates vertices in list
    // order.
    const std::vector<std::uint8_t> expected = {
        edgeIndex(0, 4), edgeIndex(0, 3), edgeIndex(0, 7), edgeIndex(0, 1), edgeIndex(2, 6),
        edgeIndex(7, 6), edgeIndex(0, 2), edgeIndex(5, 6), edgeIndex(4, 6), edgeIndex(1, 6)};
    EXPECT_EQ(edgeList(65, 0), expected);
    EXPECT_EQ(T::kCaseTriangles[65].count, 10);
}

TEST(TetrahedraCaseTables, VariantsLeaveOutTheEdgesOfEarlierNeighbours) {
    // Corner 0 alone has six active edges. Variant 1 drops those in the face x = 0, variant 4
    // those in the face z = 0. Variant 7 keeps just the diagonal 0-6, which crosses the interior
    // and lies in no shared face.
    EXPECT_EQ(edgeList(1, 1), (std::vector<std::uint8_t>{edgeIndex(0, 1), edgeIndex(0, 2), edgeIndex(0, 6)}));
    EXPECT_EQ(edgeList(1, 4), (std::vector<std::uint8_t>{edgeIndex(0, 4), edgeIndex(0, 7), edgeIndex(0, 6)}));
    EXPECT_EQ(edgeList(1, 7), (std::vector<std::uint8_t>{edgeIndex(0, 6)}));
}

// Seen from outside every triangle runs counter-clockwise: its normal points from the inside corners of its
// edges towards their outside corners.
TEST(TetrahedraCaseTables, TrianglesFaceFromInsideToOutside) {
    // Cases 0 and 255 are skipped because they have no triangles.
    for (unsigned cellCase = 1; cellCase + 1 < T::kCaseCount; ++cellCase) {
        const T::CaseTriangles& entry = T::kCaseTriangles[cellCase];
        for (std::size_t n = 0; n < entry.count; ++n) {
            Position corners[3];
            Position outward = {0, 0, 0};
            for (std::size_t v = 0; v < 3; ++v) {
                const T::CellEdge& edge = T::kCellEdges[entry.edges[n][v]];
                const bool firstInside = (cellCase >> edge.first) & 1u;
                // Without an active edge, the inside and outside corners chosen below would have
                // no meaning.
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
            // In case 1, the midpoints of edges 0-1, 0-2 and 0-6 give the normal (0.25, 0, 0) and
            // the outward sum (3, 2, 1), so the product is 0.75. Reversing the triangle would make
            // it negative.
            EXPECT_GT(normal[0] * outward[0] + normal[1] * outward[1] + normal[2] * outward[2], 0.0)
                << "case " << cellCase << " triangle " << n;
        }
    }
}

} // namespace
