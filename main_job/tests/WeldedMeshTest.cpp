// The job's STL as a reader that welds vertices by position sees it: closed, every edge shared by exactly two
// triangles, and no zero-area triangle, also where bead faces lie on round coordinates and along arcs.
#include "WeldedMesh.h"
#include "RoundedWall.h"
#include "SampleToolpath.h"
#include "ScratchPath.h"
#include "StlFile.h"
#include "StlWriter.h"
#include "ToolpathPart.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr std::uint64_t kBands = 8; // the job's default, so band seams are part of the check

const char* const kStraightBead = "run 2 1 0\n0 0 0 0 0 1\n5 0 0 0 0 1\n";
const char* const kCrossingBeads = "run 2 1 0\n-5 0 0 0 0 1\n5 0 0 0 0 1\n"
                                   "run 2 1 0\n0 -5 0 0 0 1\n0 5 0 0 0 1\n";

struct Case {
    const char* name;
    ToolpathText::Toolpath toolpath;
    double cellSize;
};

// What the job writes: each band to the STL as it is extracted.
TriangleMesh writtenMesh(ToolpathPart& part, double cellSize) {
    const std::filesystem::path path = scratchPath("welded_mesh_test.stl");
    MainJob::StlBandWriter stl(path.string());
    MainJob::extractInBands(*part.extractor, part.plan(cellSize, kBands),
                            [&](std::uint64_t, TriangleMesh&& band) { stl.append(std::move(band)); });
    stl.finish();
    stl.commit();
    TriangleMesh mesh = StlFile::meshOf(StlFile::bytesOf(path));
    std::filesystem::remove(path);
    return mesh;
}

TEST(WeldedMesh, TheJobsStlIsClosedAndManifoldOnceWeldedByPosition) {
    const Case cases[] = {
        {"sample", MainJob::sampleToolpath(), 0.5},
        {"sample", MainJob::sampleToolpath(), 0.25},
        {"sample", MainJob::sampleToolpath(), 0.125},
        {"straight bead", ToolpathText::parseToolpath(kStraightBead), 0.25},
        {"straight bead", ToolpathText::parseToolpath(kStraightBead), 0.125},
        {"crossing beads", ToolpathText::parseToolpath(kCrossingBeads), 0.25},
        {"crossing beads", ToolpathText::parseToolpath(kCrossingBeads), 0.125},
        {"rounded wall of round beads", roundedWall(30), 0.125},
    };
    for (const Case& c : cases) {
        ToolpathPart part(MainJob::bestBuild(), c.toolpath);
        const TriangleMesh mesh = writtenMesh(part, c.cellSize);
        ASSERT_FALSE(mesh.triangles.empty()) << c.name;
        const WeldedMesh::Faults faults = WeldedMesh::faultsOf(mesh);
        std::printf("%s at %g mm: %zu triangles, %llu open edges, %llu overused edges, %llu zero-area\n",
                    c.name, c.cellSize, mesh.triangles.size(), (unsigned long long)faults.openEdges,
                    (unsigned long long)faults.overusedEdges, (unsigned long long)faults.zeroAreaTriangles);
        EXPECT_EQ(faults, WeldedMesh::Faults{}) << c.name << " at " << c.cellSize;
    }
}

// A bead whose flat top lies on a node plane (25/64 of a 0.25 mm cell above 1 mm) puts vertices on nodes, and
// triangles with two corners there. The STL leaves them out: once welded, their neighbours share the
// collapsed edge, closed and with every edge in two triangles. (Slivers of three corners a float's rounding
// apart on a line remain: a few per thousand on this adversarial face.)
TEST(WeldedMesh, TrianglesWithTwoCornersAtOnePositionAreLeftOut) {
    ToolpathPart part(MainJob::bestBuild(),
                      ToolpathText::parseToolpath("run 2 1 0\n0 0 0.09765625 0 0 1\n5 0 0.09765625 0 0 1\n"));
    const auto twoCornersAtOnePosition = [](const TriangleMesh& mesh) {
        std::uint64_t count = 0;
        for (const auto& t : mesh.triangles) {
            const auto &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
            count += a == b || b == c || c == a;
        }
        return count;
    };
    const TriangleMesh extracted = part.extract(0.25, kBands);
    EXPECT_GT(twoCornersAtOnePosition(extracted), 0u);
    EXPECT_GT(WeldedMesh::faultsOf(extracted).overusedEdges, 0u);
    const TriangleMesh written = writtenMesh(part, 0.25);
    EXPECT_EQ(written.triangles.size() + twoCornersAtOnePosition(extracted), extracted.triangles.size());
    EXPECT_EQ(twoCornersAtOnePosition(written), 0u);
    const WeldedMesh::Faults faults = WeldedMesh::faultsOf(written);
    EXPECT_EQ(faults.openEdges, 0u);
    EXPECT_EQ(faults.overusedEdges, 0u);
    EXPECT_LE(faults.zeroAreaTriangles * 100, written.triangles.size());
}

// The checker itself: a closed tetrahedron is clean; its copy with a split vertex is open; a fin is overused.
TEST(WeldedMesh, TheCheckerSeesOpenOverusedAndZeroAreaFaces) {
    TriangleMesh tetrahedron;
    tetrahedron.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    tetrahedron.triangles = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
    EXPECT_EQ(WeldedMesh::faultsOf(tetrahedron), WeldedMesh::Faults{});

    TriangleMesh duplicated = tetrahedron; // a second vertex at the first's position welds back into it
    duplicated.vertices.push_back({0, 0, 0});
    duplicated.triangles[3] = {4, 3, 2};
    EXPECT_EQ(WeldedMesh::faultsOf(duplicated), WeldedMesh::Faults{});

    TriangleMesh open = tetrahedron;
    open.triangles.pop_back();
    EXPECT_EQ(WeldedMesh::faultsOf(open), (WeldedMesh::Faults{3, 0, 0}));

    TriangleMesh fin = tetrahedron;
    fin.vertices.push_back({1, 1, 1});
    fin.triangles.push_back({0, 1, 4});
    EXPECT_EQ(WeldedMesh::faultsOf(fin).overusedEdges, 1u);

    TriangleMesh sliver = tetrahedron;
    sliver.vertices.push_back({0.5f, 0, 0});
    sliver.triangles.push_back({0, 4, 1});
    sliver.triangles.push_back({0, 1, 4});
    EXPECT_EQ(WeldedMesh::faultsOf(sliver).zeroAreaTriangles, 2u);
}

} // namespace
