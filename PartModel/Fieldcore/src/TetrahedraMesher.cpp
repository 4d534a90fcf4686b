#include "TetrahedraMesher.h"

#include <cassert>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>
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

// Counts at or above this make 2 * count, or a slice of count^2 floats, pointless to attempt.
constexpr double kCountLimit = 4611686018427387904.0; // 2^62

std::uint64_t nodeCount(double halfExtent, double reciprocalCellSize) {
    const double cells = std::ceil(halfExtent * reciprocalCellSize);
    if (!(cells < kCountLimit)) {
        throw std::bad_alloc();
    }
    if (cells < 1.0) {
        throw std::invalid_argument("Fieldcore: the isosurface cell size is too large for the box");
    }
    return 2 * static_cast<std::uint64_t>(cells);
}

} // namespace

IsosurfaceGrid makeIsosurfaceGrid(const std::array<double, 3>& origin,
                                  const std::array<double, 3>& halfExtent, double cellSize) {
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

TetrahedraMesher::TetrahedraMesher(const IsosurfaceGrid& grid) : grid_(grid) {
    const std::uint64_t sliceNodes = grid.columns * grid.rows;
    for (std::size_t p = 0; p < Tetrahedra::kCornerCount; ++p) {
        const auto& steps = Tetrahedra::kCornerSteps[p];
        cornerNodeOffsets_[p] = steps[0] + steps[1] * grid.columns + steps[2] * sliceNodes;
    }
    for (std::size_t e = 0; e < Tetrahedra::kEdgeCount; ++e) {
        const auto& from = Tetrahedra::kCornerSteps[Tetrahedra::kCellEdges[e].first];
        const auto& to = Tetrahedra::kCornerSteps[Tetrahedra::kCellEdges[e].second];
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const float start = from[axis] != 0 ? grid.step : 0.0f;
            const float end = to[axis] != 0 ? grid.step : 0.0f;
            edgeStart_[e][axis] = start;
            edgeDelta_[e][axis] = end - start;
        }
    }
}

void TetrahedraMesher::processSlab(const float* lower, const float* upper, std::uint64_t slab, float z) {
    const std::uint64_t nx = grid_.columns;
    const std::uint64_t sliceNodes = nx * grid_.rows;
    if (slab > 0) {
        std::swap(edgeVertices_, edgeVerticesBelow_);
        edgeVertices_.clear();
    }
    float y = grid_.corner[1];
    for (std::uint64_t j = 0; j + 1 < grid_.rows; ++j) {
        float x = grid_.corner[0];
        for (std::uint64_t i = 0; i + 1 < nx; ++i) {
            const std::uint64_t b = i + j * nx;
            const float values[Tetrahedra::kCornerCount] = {
                lower[b], lower[b + 1], lower[b + nx + 1], lower[b + nx],
                upper[b], upper[b + 1], upper[b + nx + 1], upper[b + nx],
            };
            unsigned cellCase = 0;
            for (unsigned p = 0; p < Tetrahedra::kCornerCount; ++p) {
                cellCase |= static_cast<unsigned>(!(values[p] >= 0.0f)) << p;
            }
            if (cellCase != 0 && cellCase != Tetrahedra::kCaseCount - 1) {
                const unsigned variant = (i > 0 ? 1u : 0u) | (j > 0 ? 2u : 0u) | (slab > 0 ? 4u : 0u);
                processCell(values, cellCase, variant, b + slab * sliceNodes, {x, y, z});
            }
            x = x + grid_.step;
        }
        y = y + grid_.step;
    }
}

void TetrahedraMesher::processCell(const float (&values)[Tetrahedra::kCornerCount], unsigned cellCase,
                                   unsigned variant, std::uint64_t base,
                                   const std::array<float, 3>& position) {
    std::array<std::uint64_t, Tetrahedra::kEdgeCount> vertexOnEdge;
    vertexOnEdge.fill(EdgeVertexMap::kNotFound);

    const Tetrahedra::CaseEdges& ownEdges = Tetrahedra::kCaseEdges[cellCase][variant];
    for (std::size_t n = 0; n < ownEdges.count; ++n) {
        const std::uint8_t e = ownEdges.edges[n];
        const Tetrahedra::CellEdge& edge = Tetrahedra::kCellEdges[e];
        const float a = values[edge.first];
        const float t = a / (a - values[edge.second]);
        std::array<float, 3> vertex;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            vertex[axis] = mulAddScalar(t, edgeDelta_[e][axis], position[axis] + edgeStart_[e][axis]);
        }
        const std::uint64_t index = mesh_.vertices.size();
        edgeVertices_.insert(base + cornerNodeOffsets_[edge.first], base + cornerNodeOffsets_[edge.second],
                             index);
        mesh_.vertices.push_back(vertex);
        vertexOnEdge[e] = index;
    }

    // The remaining active edges lie in faces shared with cells already processed.
    const Tetrahedra::CaseEdges& activeEdges = Tetrahedra::kCaseEdges[cellCase][0];
    for (std::size_t n = 0; n < activeEdges.count; ++n) {
        const std::uint8_t e = activeEdges.edges[n];
        if (vertexOnEdge[e] == EdgeVertexMap::kNotFound) {
            const Tetrahedra::CellEdge& edge = Tetrahedra::kCellEdges[e];
            const std::uint64_t first = base + cornerNodeOffsets_[edge.first];
            const std::uint64_t second = base + cornerNodeOffsets_[edge.second];
            vertexOnEdge[e] = edgeVertices_.find(first, second);
            if (vertexOnEdge[e] == EdgeVertexMap::kNotFound)
                vertexOnEdge[e] = edgeVerticesBelow_.find(first, second);
            assert(vertexOnEdge[e] != EdgeVertexMap::kNotFound);
        }
    }

    const Tetrahedra::CaseTriangles& triangles = Tetrahedra::kCaseTriangles[cellCase];
    for (std::size_t n = 0; n < triangles.count; ++n) {
        const auto& edges = triangles.edges[n];
        mesh_.triangles.push_back({vertexOnEdge[edges[0]], vertexOnEdge[edges[1]], vertexOnEdge[edges[2]]});
    }
}

TriangleMesh extractIsosurface(const IsosurfaceGrid& grid, const SliceEvaluator& evaluateSlice) {
    const std::uint64_t sliceNodes = grid.columns * grid.rows;
    std::unique_ptr<float[]> lower(new float[sliceNodes]());
    std::unique_ptr<float[]> upper(new float[sliceNodes]());
    TetrahedraMesher mesher(grid);

    evaluateSlice(lower.get(), grid.corner);
    float z = grid.corner[2];
    for (std::uint64_t k = 0; k + 1 < grid.slices; ++k) {
        evaluateSlice(upper.get(), {grid.corner[0], grid.corner[1], z + grid.step});
        mesher.processSlab(lower.get(), upper.get(), k, z);
        z = z + grid.step;
        std::swap(lower, upper);
    }
    return mesher.takeMesh();
}

} // namespace Fieldcore
