// The mesh as slicers and viewers see an STL file: vertices welded by their exact position, since the file
// drops the indices. Counts the faults such a reader finds.
#pragma once

#include "Fieldcore/Fieldcore.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

namespace WeldedMesh {

struct Faults {
    std::uint64_t openEdges = 0;         // used by one triangle
    std::uint64_t overusedEdges = 0;     // used by more than two triangles
    std::uint64_t zeroAreaTriangles = 0; // corners collinear, or two of them at one position
    bool operator==(const Faults&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Faults& faults) {
    return out << "{open edges " << faults.openEdges << ", overused edges " << faults.overusedEdges
               << ", zero-area triangles " << faults.zeroAreaTriangles << "}";
}

inline bool hasZeroArea(const std::array<float, 3>& a, const std::array<float, 3>& b,
                        const std::array<float, 3>& c) {
    // Products of float differences are exact in double, so a zero cross product is truly collinear.
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    return u[1] * w[2] - u[2] * w[1] == 0.0 && u[2] * w[0] - u[0] * w[2] == 0.0 &&
           u[0] * w[1] - u[1] * w[0] == 0.0;
}

// Sorting, not maps: the meshes checked hold millions of triangles, and the tests run under the sanitizers.
inline Faults faultsOf(const TriangleMesh& mesh) {
    std::vector<std::uint64_t> byPosition(mesh.vertices.size());
    for (std::size_t v = 0; v < byPosition.size(); ++v) {
        byPosition[v] = v;
    }
    std::sort(byPosition.begin(), byPosition.end(),
              [&](std::uint64_t a, std::uint64_t b) { return mesh.vertices[a] < mesh.vertices[b]; });
    std::vector<std::uint64_t> welded(mesh.vertices.size());
    for (std::size_t n = 0; n < byPosition.size(); ++n) {
        const bool same = n > 0 && mesh.vertices[byPosition[n]] == mesh.vertices[byPosition[n - 1]];
        welded[byPosition[n]] = same ? welded[byPosition[n - 1]] : byPosition[n];
    }
    Faults faults;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> edges;
    edges.reserve(3 * mesh.triangles.size());
    for (const auto& triangle : mesh.triangles) {
        if (hasZeroArea(mesh.vertices[triangle[0]], mesh.vertices[triangle[1]], mesh.vertices[triangle[2]])) {
            ++faults.zeroAreaTriangles;
        }
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const std::uint64_t a = welded[triangle[corner]];
            const std::uint64_t b = welded[triangle[(corner + 1) % 3]];
            if (a != b) {
                edges.emplace_back(std::min(a, b), std::max(a, b));
            }
        }
    }
    std::sort(edges.begin(), edges.end());
    for (std::size_t first = 0, next = 0; first < edges.size(); first = next) {
        while (next < edges.size() && edges[next] == edges[first]) {
            ++next;
        }
        faults.openEdges += next - first == 1;
        faults.overusedEdges += next - first > 2;
    }
    return faults;
}

} // namespace WeldedMesh
