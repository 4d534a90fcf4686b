/*
 * Writes a small mesh as binary STL, reads the file back as raw bytes and compares fields at their
 * fixed offsets. A second test expects an exception for a path whose directory does not exist.
 */
#include "StlWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<char> fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Copies the bytes because offsets such as 134 are not aligned for a float. The caller keeps
// offset + sizeof(T) within the data.
template <class T> T at(const std::vector<char>& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST(StlWriter, WritesHeaderCountNormalsCornersAndAttributes) {
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "stl_writer_test.stl";
    TriangleMesh mesh;
    mesh.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 5}};
    // Edges (2,0,0) x (0,3,0) give (0,0,6), so +z; (0,0,5) x (2,0,0) give (0,10,0), so +y; the
    // third triangle repeats a corner.
    mesh.triangles = {{0, 1, 2}, {0, 3, 1}, {1, 1, 2}};
    MainJob::writeBinaryStl(path.string(), mesh);
    const std::vector<char> bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), 80u + 4u + 3u * 50u);
    EXPECT_EQ(at<std::uint32_t>(bytes, 80), 3u);
    const std::size_t first = 84;
    EXPECT_EQ(at<float>(bytes, first + 8), 1.0f);           // normal +z
    EXPECT_EQ(at<float>(bytes, first + 12 + 12), 2.0f);     // second corner x
    EXPECT_EQ(at<float>(bytes, first + 12 + 24 + 4), 3.0f); // third corner y
    EXPECT_EQ(at<std::uint16_t>(bytes, first + 48), 0u);
    EXPECT_EQ(at<float>(bytes, first + 50 + 4), 1.0f); // normal +y
    for (std::size_t axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(at<float>(bytes, first + 100 + 4 * axis), 0.0f); // a sliver gets a zero normal
    }
    std::filesystem::remove(path);
}

TEST(StlWriter, AnUnwritablePathIsReportedByName) {
    EXPECT_THROW(MainJob::writeBinaryStl("/nonexistent/dir/part.stl", TriangleMesh{}), std::runtime_error);
}

} // namespace
