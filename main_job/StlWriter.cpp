#include "StlWriter.h"

#include "ReplacingFile.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace MainJob {

namespace {

static_assert(std::endian::native == std::endian::little, "STL records are written as they lie in memory");

struct __attribute__((packed)) StlTriangle {
    float normal[3];
    float corners[3][3];
    std::uint16_t attribute;
};
static_assert(sizeof(StlTriangle) == 50);
static_assert(offsetof(StlTriangle, corners) == 12);
static_assert(offsetof(StlTriangle, attribute) == 48);

constexpr std::size_t kHeaderBytes = 80;
constexpr std::size_t kTrianglesPerWrite = 1 << 16;

StlTriangle stlTriangle(const TriangleMesh& mesh, const std::array<std::uint64_t, 3>& triangle) {
    StlTriangle record{};
    for (std::size_t v = 0; v < 3; ++v) {
        std::memcpy(record.corners[v], mesh.vertices[triangle[v]].data(), sizeof(record.corners[v]));
    }
    const auto& a = mesh.vertices[triangle[0]];
    const auto& b = mesh.vertices[triangle[1]];
    const auto& c = mesh.vertices[triangle[2]];
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    float normal[3];
    for (std::size_t axis = 0; axis < 3; ++axis) {
        normal[axis] = length > 0.0 ? static_cast<float>(n[axis] / length) : 0.0f; // zero for slivers
    }
    std::memcpy(record.normal, normal, sizeof(normal));
    return record;
}

} // namespace

void writeBinaryStl(const std::string& path, const TriangleMesh& mesh) {
    if (mesh.triangles.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw OutputError("cannot write " + path + ": binary STL holds at most 2^32 - 1 triangles");
    }
    ReplacingFile file(path);
    const char header[kHeaderBytes] = "Fieldcore main job: deposited part";
    const auto count = static_cast<std::uint32_t>(mesh.triangles.size());
    file.write(header, sizeof(header));
    file.write(&count, sizeof(count));
    std::vector<StlTriangle> records;
    records.reserve(kTrianglesPerWrite);
    for (std::size_t first = 0; first < mesh.triangles.size(); first += kTrianglesPerWrite) {
        records.clear();
        for (std::size_t t = first; t < mesh.triangles.size() && t < first + kTrianglesPerWrite; ++t) {
            records.push_back(stlTriangle(mesh, mesh.triangles[t]));
        }
        file.write(records.data(), records.size() * sizeof(StlTriangle));
    }
    file.commit();
}

} // namespace MainJob
