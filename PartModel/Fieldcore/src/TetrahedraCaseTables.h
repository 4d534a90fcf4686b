// The constant tables of marching tetrahedra, derived at compile time from the cube's corners, its 19 edges,
// the six tetrahedra and the local polygonisation of one tetrahedron. A cell's case has bit p set when corner
// p is inside; its variant has bit 0 for column > 0, bit 1 for row > 0, bit 2 for slab > 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Fieldcore::Tetrahedra {

inline constexpr std::size_t kCornerCount = 8;
inline constexpr std::size_t kEdgeCount = 19;
inline constexpr std::size_t kTetrahedronCount = 6;
inline constexpr std::size_t kCaseCount = 256;
inline constexpr std::size_t kVariantCount = 8;
inline constexpr std::size_t kMaxCaseTriangles = 12;
inline constexpr std::size_t kMaxCaseEdges = 13;

// Offset of each corner from corner 0, in grid steps along x, y and z.
inline constexpr std::array<std::array<std::uint8_t, 3>, kCornerCount> kCornerSteps = {{
    {0, 0, 0},
    {1, 0, 0},
    {1, 1, 0},
    {0, 1, 0},
    {0, 0, 1},
    {1, 0, 1},
    {1, 1, 1},
    {0, 1, 1},
}};

struct CellEdge {
    std::uint8_t first; // the corner with the lower node index
    std::uint8_t second;
};

// Faces x = 0, y = 0, y = 1, z = 0, z = 1 and x = 1 with their diagonals, then the body diagonal.
inline constexpr std::array<CellEdge, kEdgeCount> kCellEdges = {{
    {0, 4}, {3, 7}, {4, 7}, {0, 3}, {0, 7}, //
    {4, 5}, {1, 5}, {0, 1}, {1, 4},         //
    {2, 6}, {7, 6}, {3, 2}, {2, 7},         //
    {1, 2}, {0, 2},                         //
    {5, 6}, {4, 6},                         //
    {1, 6},                                 //
    {0, 6},
}};

// Corners p0..p3 of each tetrahedron, positively oriented.
inline constexpr std::array<std::array<std::uint8_t, 4>, kTetrahedronCount> kTetrahedra = {{
    {0, 2, 3, 7},
    {0, 6, 2, 7},
    {0, 6, 7, 4},
    {0, 2, 6, 1},
    {0, 1, 6, 4},
    {5, 4, 6, 1},
}};

// One tetrahedron's triangles per inside pattern: the pattern's digits are p0..p3 (1 = inside), a local edge
// "ab" joins pa and pb.
struct LocalPolygonisation {
    std::string_view pattern;
    std::array<std::array<std::string_view, 3>, 2> triangles;
    std::size_t triangleCount = 0;
};

inline constexpr std::array<LocalPolygonisation, 14> kLocalPolygonisation = {{
    {"1000", {{{"03", "01", "02"}}}, 1},
    {"0100", {{{"13", "12", "01"}}}, 1},
    {"0010", {{{"02", "12", "23"}}}, 1},
    {"0001", {{{"03", "23", "13"}}}, 1},
    {"0111", {{{"03", "02", "01"}}}, 1},
    {"1011", {{{"01", "12", "13"}}}, 1},
    {"1101", {{{"23", "12", "02"}}}, 1},
    {"1110", {{{"03", "13", "23"}}}, 1},
    {"1100", {{{"03", "13", "02"}, {"13", "12", "02"}}}, 2},
    {"0011", {{{"03", "02", "13"}, {"13", "02", "12"}}}, 2},
    {"1010", {{{"01", "23", "03"}, {"23", "01", "12"}}}, 2},
    {"0101", {{{"01", "03", "23"}, {"23", "12", "01"}}}, 2},
    {"1001", {{{"01", "02", "13"}, {"02", "23", "13"}}}, 2},
    {"0110", {{{"13", "02", "01"}, {"02", "13", "23"}}}, 2},
}};

// Triangles of a case, each as three indices into kCellEdges.
struct CaseTriangles {
    std::uint8_t count = 0;
    std::array<std::array<std::uint8_t, 3>, kMaxCaseTriangles> edges{};
};

// Edges of a case and variant that the cell itself gives a vertex, as indices into kCellEdges in edge order.
struct CaseEdges {
    std::uint8_t count = 0;
    std::array<std::uint8_t, kMaxCaseEdges> edges{};
};

namespace Detail {

constexpr bool isInside(std::size_t cellCase, std::size_t corner) {
    return ((cellCase >> corner) & 1u) != 0;
}

constexpr std::uint8_t edgeBetween(std::uint8_t a, std::uint8_t b) {
    for (std::size_t e = 0; e < kEdgeCount; ++e) {
        if ((kCellEdges[e].first == a && kCellEdges[e].second == b) ||
            (kCellEdges[e].first == b && kCellEdges[e].second == a)) {
            return static_cast<std::uint8_t>(e);
        }
    }
    throw "two tetrahedron corners without a cell edge"; // stops the compile-time evaluation
}

// The tetrahedron's triangles in the cell's case; none when its four corners are all inside or all outside.
constexpr LocalPolygonisation localRow(const std::array<std::uint8_t, 4>& tetrahedron, std::size_t cellCase) {
    for (const LocalPolygonisation& row : kLocalPolygonisation) {
        bool matches = true;
        for (std::size_t q = 0; q < 4; ++q) {
            matches = matches && ((row.pattern[q] == '1') == isInside(cellCase, tetrahedron[q]));
        }
        if (matches) {
            return row;
        }
    }
    return {};
}

constexpr std::array<CaseTriangles, kCaseCount> makeCaseTriangles() {
    std::array<CaseTriangles, kCaseCount> table{};
    for (std::size_t cellCase = 0; cellCase < kCaseCount; ++cellCase) {
        CaseTriangles& entry = table[cellCase];
        for (const auto& tetrahedron : kTetrahedra) {
            const LocalPolygonisation row = localRow(tetrahedron, cellCase);
            for (std::size_t t = 0; t < row.triangleCount; ++t) {
                for (std::size_t v = 0; v < 3; ++v) {
                    const std::string_view local = row.triangles[t][v];
                    entry.edges[entry.count][v] =
                        edgeBetween(tetrahedron[local[0] - '0'], tetrahedron[local[1] - '0']);
                }
                ++entry.count;
            }
        }
    }
    return table;
}

// Whether the edge lies in the cell face where the given axis is 0.
constexpr bool liesInLowerFace(const CellEdge& edge, std::size_t axis) {
    return kCornerSteps[edge.first][axis] == 0 && kCornerSteps[edge.second][axis] == 0;
}

constexpr std::array<std::array<CaseEdges, kVariantCount>, kCaseCount> makeCaseEdges() {
    std::array<std::array<CaseEdges, kVariantCount>, kCaseCount> table{};
    for (std::size_t cellCase = 0; cellCase < kCaseCount; ++cellCase) {
        for (std::size_t variant = 0; variant < kVariantCount; ++variant) {
            CaseEdges& entry = table[cellCase][variant];
            for (std::size_t e = 0; e < kEdgeCount; ++e) {
                const CellEdge& edge = kCellEdges[e];
                bool givenByNeighbour = false;
                for (std::size_t axis = 0; axis < 3; ++axis) {
                    givenByNeighbour =
                        givenByNeighbour || (((variant >> axis) & 1u) && liesInLowerFace(edge, axis));
                }
                if (isInside(cellCase, edge.first) != isInside(cellCase, edge.second) && !givenByNeighbour) {
                    entry.edges[entry.count++] = static_cast<std::uint8_t>(e);
                }
            }
        }
    }
    return table;
}

} // namespace Detail

inline constexpr std::array<CaseTriangles, kCaseCount> kCaseTriangles = Detail::makeCaseTriangles();
inline constexpr std::array<std::array<CaseEdges, kVariantCount>, kCaseCount> kCaseEdges =
    Detail::makeCaseEdges();

} // namespace Fieldcore::Tetrahedra
