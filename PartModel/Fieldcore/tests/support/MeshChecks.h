// Checks on extracted triangle meshes shared by the engine's and the main job's tests.
#pragma once

#include "Fieldcore/Fieldcore.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>

namespace MeshChecks {

// How far a mesh is from a closed surface with one consistent orientation.
struct EdgeDefects {
    std::uint64_t unpaired = 0;   // directed edges whose reverse is not used exactly once
    std::uint64_t repeated = 0;   // directed edges used more than once (two triangles running the same way)
    std::uint64_t degenerate = 0; // triangles that name one vertex twice
    bool operator==(const EdgeDefects&) const = default;
};

inline EdgeDefects edgeDefects(const TriangleMesh& mesh) {
    EdgeDefects defects;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> directed;
    for (const auto& triangle : mesh.triangles) {
        if (triangle[0] == triangle[1] || triangle[1] == triangle[2] || triangle[2] == triangle[0]) {
            ++defects.degenerate;
        }
        for (std::size_t v = 0; v < 3; ++v) {
            ++directed[{triangle[v], triangle[(v + 1) % 3]}];
        }
    }
    for (const auto& [edge, count] : directed) {
        if (count > 1) {
            defects.repeated += count - 1;
        }
        const auto reverse = directed.find({edge.second, edge.first});
        if (reverse == directed.end() || reverse->second != 1) {
            ++defects.unpaired;
        }
    }
    return defects;
}

// The volume enclosed by a closed mesh; positive when its triangles run counter-clockwise seen from outside.
inline double enclosedVolume(const TriangleMesh& mesh) {
    double sixTimesVolume = 0.0;
    for (const auto& triangle : mesh.triangles) {
        const auto& a = mesh.vertices[triangle[0]];
        const auto& b = mesh.vertices[triangle[1]];
        const auto& c = mesh.vertices[triangle[2]];
        const double cross[3] = {
            double(b[1]) * c[2] - double(b[2]) * c[1],
            double(b[2]) * c[0] - double(b[0]) * c[2],
            double(b[0]) * c[1] - double(b[1]) * c[0],
        };
        sixTimesVolume += a[0] * cross[0] + a[1] * cross[1] + a[2] * cross[2];
    }
    return sixTimesVolume / 6.0;
}

// Whether every triangle refers to existing vertices and every vertex is used.
inline bool indicesValidAndAllUsed(const TriangleMesh& mesh) {
    std::vector<bool> used(mesh.vertices.size(), false);
    for (const auto& triangle : mesh.triangles) {
        for (std::uint64_t index : triangle) {
            if (index >= mesh.vertices.size()) {
                return false;
            }
            used[index] = true;
        }
    }
    for (bool u : used) {
        if (!u) {
            return false;
        }
    }
    return true;
}

} // namespace MeshChecks
