// Hand-made node grids and cells for the tetrahedra tests: corner positions of the unit cell, the case
// tables' edges by their corners, a grid of node values meshed slice by slice, one-cell meshes.
#pragma once

#include "TetrahedraMesher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace FieldcoreTest {

using Position = std::array<double, 3>;

inline Position cornerPosition(std::size_t corner) {
    const auto& s = Fieldcore::Tetrahedra::kCornerSteps[corner];
    return {double(s[0]), double(s[1]), double(s[2])};
}

inline Position midpoint(const Fieldcore::Tetrahedra::CellEdge& edge) {
    const Position a = cornerPosition(edge.first);
    const Position b = cornerPosition(edge.second);
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

inline std::uint8_t edgeIndex(std::uint8_t first, std::uint8_t second) {
    for (std::size_t e = 0; e < Fieldcore::Tetrahedra::kEdgeCount; ++e) {
        if (Fieldcore::Tetrahedra::kCellEdges[e].first == first &&
            Fieldcore::Tetrahedra::kCellEdges[e].second == second) {
            return static_cast<std::uint8_t>(e);
        }
    }
    ADD_FAILURE() << "no edge " << int(first) << "-" << int(second);
    return 0;
}

inline std::vector<std::uint8_t> edgeList(unsigned cellCase, unsigned variant) {
    const Fieldcore::Tetrahedra::CaseEdges& entry = Fieldcore::Tetrahedra::kCaseEdges[cellCase][variant];
    return {entry.edges.begin(), entry.edges.begin() + entry.count};
}

// A grid of hand-made node values (indexed by global node index), unit spacing from the origin.
struct NodeGrid {
    Fieldcore::IsosurfaceGrid grid;
    std::vector<float> values;

    NodeGrid(std::uint64_t columns, std::uint64_t rows, std::uint64_t slices, float fill)
        : grid{columns, rows, slices, 1.0f, {0.0f, 0.0f, 0.0f}}, values(columns * rows * slices, fill) {}

    float& at(std::uint64_t i, std::uint64_t j, std::uint64_t k) {
        return values[i + j * grid.columns + k * grid.columns * grid.rows];
    }

    TriangleMesh extract(const Fieldcore::TaskRunner& run = Fieldcore::runTasksInTurn,
                         std::uint64_t bands = 1) const {
        const std::uint64_t sliceNodes = grid.columns * grid.rows;
        std::uint64_t slice = 0; // slices are asked for bottom up, each once
        return Fieldcore::extractIsosurface(
            grid,
            [&](float* output, const std::array<float, 3>&) {
                std::copy_n(values.begin() + slice++ * sliceNodes, sliceNodes, output);
            },
            run, bands);
    }

    // The same values row by row, each slice's rows alongside the meshing of the slab below it.
    TriangleMesh extractOverlapped(const Fieldcore::TaskRunner& run, std::uint64_t bands) const {
        return Fieldcore::extractIsosurfaceOverlapped(
            grid,
            [&](float* slice, const std::array<float, 3>& corner, std::uint64_t row) {
                const auto k = static_cast<std::uint64_t>(corner[2] - grid.corner[2]); // unit spacing
                std::copy_n(values.begin() + (k * grid.rows + row) * grid.columns, grid.columns,
                            slice + row * grid.columns);
            },
            run, bands);
    }
};

// One cell whose corner p has value values[p].
inline TriangleMesh extractCell(const std::array<float, 8>& values) {
    NodeGrid cell(2, 2, 2, 0.0f);
    for (std::size_t p = 0; p < 8; ++p) {
        const auto& s = Fieldcore::Tetrahedra::kCornerSteps[p];
        cell.at(s[0], s[1], s[2]) = values[p];
    }
    return cell.extract();
}

inline void expectVertexAt(const TriangleMesh& mesh, std::size_t index, const Position& expected) {
    ASSERT_LT(index, mesh.vertices.size());
    for (std::size_t axis = 0; axis < 3; ++axis) {
        EXPECT_FLOAT_EQ(mesh.vertices[index][axis], expected[axis]) << "vertex " << index << " axis " << axis;
    }
}

} // namespace FieldcoreTest
