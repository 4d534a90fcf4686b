#include "StlWriter.h"
#include "ReplacingFile.h"
#include "ScratchPath.h"
#include "StlFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

using StlFile::at;
using StlFile::bytesOf;

// A triangle two of whose corners share a position is left out; one whose corners are distinct but in a line
// stays, with a zero normal.
TEST(StlWriter, WritesHeaderCountNormalsCornersAndAttributes) {
    const std::filesystem::path path = scratchPath("stl_writer_test.stl");
    TriangleMesh mesh;
    mesh.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 5}, {4, 0, 0}, {2, 0, 0}};
    mesh.triangles = {{0, 1, 2}, {1, 1, 2}, {0, 3, 1}, {0, 5, 1}, {0, 1, 4}, {2, 2, 2}};
    MainJob::writeBinaryStl(path.string(), mesh);
    const std::vector<char> bytes = bytesOf(path);
    ASSERT_EQ(bytes.size(), 80u + 4u + 3u * 50u);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(path).permissions()),
              0666 & ~mask); // as open() makes

    EXPECT_EQ(at<std::uint32_t>(bytes, 80), 3u);
    const std::size_t first = 84;
    EXPECT_EQ(at<float>(bytes, first + 8), 1.0f);           // normal +z
    EXPECT_EQ(at<float>(bytes, first + 12 + 12), 2.0f);     // second corner x
    EXPECT_EQ(at<float>(bytes, first + 12 + 24 + 4), 3.0f); // third corner y
    EXPECT_EQ(at<std::uint16_t>(bytes, first + 48), 0u);
    EXPECT_EQ(at<float>(bytes, first + 50 + 4), 1.0f);        // normal +y
    EXPECT_EQ(at<float>(bytes, first + 100 + 12 + 24), 4.0f); // the line's third corner
    for (std::size_t axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(at<float>(bytes, first + 100 + 4 * axis), 0.0f); // a sliver gets a zero normal
    }
    std::filesystem::remove(path);
}

// Bands written one after another give the bytes of their meshes joined into one, empty bands included; the
// count in the header is the total.
TEST(StlWriter, BandsWrittenInTurnGiveTheFileOfTheirJoinedMesh) {
    const std::filesystem::path joinedPath = scratchPath("stl_writer_joined.stl");
    const std::filesystem::path bandedPath = scratchPath("stl_writer_banded.stl");
    std::vector<TriangleMesh> bands(5);
    TriangleMesh joined;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        // Band 2 stays empty; band 3 is larger than one write of records.
        const std::size_t triangles = b == 2 ? 0 : b == 3 ? MainJob::kStlRecordsPerWrite + 7 : 3 * b + 1;
        for (std::size_t t = 0; t < triangles; ++t) {
            const float z = static_cast<float>(b) + static_cast<float>(t) * 1e-3f;
            const std::uint64_t local = bands[b].vertices.size();
            const std::uint64_t global = joined.vertices.size();
            for (const std::array<float, 3>& v : {std::array<float, 3>{0, 0, z}, {1, 0, z}, {0, 1, z + 1}}) {
                bands[b].vertices.push_back(v);
                joined.vertices.push_back(v);
            }
            bands[b].triangles.push_back({local, local + 1, t % 5 == 0 ? local : local + 2}); // some collapse
            joined.triangles.push_back({global, global + 1, t % 5 == 0 ? global : global + 2});
        }
    }
    MainJob::writeBinaryStl(joinedPath.string(), joined);
    MainJob::StlBandWriter writer(bandedPath.string());
    for (TriangleMesh& band : bands) {
        writer.append(std::move(band));
    }
    const MainJob::StlBandWriter::Counts counts = writer.finish();
    writer.commit();
    const std::vector<char> bytes = bytesOf(bandedPath);
    EXPECT_EQ(bytes, bytesOf(joinedPath));
    EXPECT_EQ(counts.written + counts.leftOut, joined.triangles.size());
    EXPECT_EQ(at<std::uint32_t>(bytes, 80), counts.written);
    EXPECT_EQ(bytes.size(), 84 + 50 * counts.written);
    std::filesystem::remove(joinedPath);
    std::filesystem::remove(bandedPath);
}

TEST(StlWriter, PathsThatCannotBeReplacedAreRefusedWithTheReason) {
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"/nonexistent/dir/part.stl",
         "cannot write /nonexistent/dir/part.stl: folder '/nonexistent/dir': No such file or directory"},
        {"/", "cannot write /: Is a directory"},
        {"/dev/null", "cannot write /dev/null: not a regular file"},
    };
    for (const auto& c : cases) {
        try {
            MainJob::writeBinaryStl(c.path, TriangleMesh{});
            ADD_FAILURE() << "written: " << c.path;
        } catch (const MainJob::OutputError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_THROW(MainJob::checkOutputPath(c.path), MainJob::OutputError) << c.path;
    }
}

// In a child process: the mesh written as three bands with files limited to `limit` bytes; exit status 3
// with the message on failure, whichever band it meets.
[[noreturn]] void writeUnderFileSizeLimit(const std::string& path, const TriangleMesh& mesh, rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit fileSize{};
    getrlimit(RLIMIT_FSIZE, &fileSize);
    const rlimit unlimited = fileSize;
    fileSize.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &fileSize);
    try {
        MainJob::StlBandWriter writer(path);
        for (int band = 0; band < 3; ++band) {
            writer.append(mesh);
        }
        writer.finish();
        writer.commit();
    } catch (const MainJob::OutputError& error) {
        setrlimit(RLIMIT_FSIZE, &unlimited); // the test reads the message from a file
        std::fputs(error.what(), stderr);
        std::exit(3);
    }
    std::exit(0);
}

// A write that fails part-way (here at a file size limit, as a full disk would) leaves the old file byte for
// byte and no partial file beside it; a complete write replaces it, through a link to it too.
TEST(StlWriter, AFailedWriteLeavesTheOldFileAndNoPartialOne) {
    const std::filesystem::path folder = scratchPath("stl_writer_replace");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "part.stl";
    TriangleMesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.triangles.assign(100000, {0, 1, 2}); // 5 MB, written in several pieces
    const std::string old = "the previous good file";
    for (const rlim_t limit :
         {rlim_t{0}, rlim_t{50}, rlim_t{84}, rlim_t{84 + 50 * 70000}, rlim_t{84 + 50 * 200000}}) {
        std::ofstream(path, std::ios::binary) << old;
        EXPECT_EXIT(writeUnderFileSizeLimit(path.string(), mesh, limit), ::testing::ExitedWithCode(3),
                    "cannot write .*part.stl: File too large")
            << limit;
        const std::vector<char> bytes = bytesOf(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), old) << limit;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << limit;
    }

    // The replacement keeps the old file's permissions, not the temporary file's private ones.
    namespace fs = std::filesystem;
    const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(path, shared);
    const fs::path link = folder / "link.stl";
    fs::create_symlink(path, link);
    MainJob::writeBinaryStl(link.string(), mesh);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::file_size(path), 84u + 50u * mesh.triangles.size());
    EXPECT_EQ(fs::status(path).permissions(), shared);
    std::filesystem::remove_all(folder);
}

} // namespace
