// A binary STL read back as a reader of the file sees it: the bytes, and the triangles with corners of their
// own (a checker welds them by position).
#pragma once

#include "Fieldcore/Fieldcore.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace StlFile {

inline std::vector<char> bytesOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

template <class T> T at(const std::vector<char>& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Empty for a file whose size does not match its count.
inline TriangleMesh meshOf(const std::vector<char>& bytes) {
    TriangleMesh mesh;
    if (bytes.size() < 84) {
        return mesh;
    }
    const auto count = at<std::uint32_t>(bytes, 80);
    if (bytes.size() != 84 + 50 * std::uint64_t{count}) {
        return mesh;
    }
    for (std::uint64_t t = 0; t < count; ++t) {
        const std::uint64_t first = mesh.vertices.size();
        for (std::size_t corner = 0; corner < 3; ++corner) {
            mesh.vertices.push_back(at<std::array<float, 3>>(bytes, 84 + 50 * t + 12 + 12 * corner));
        }
        mesh.triangles.push_back({first, first + 1, first + 2});
    }
    return mesh;
}

} // namespace StlFile
