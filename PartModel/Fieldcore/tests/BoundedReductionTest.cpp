// Culling must never change a bit: every scene is evaluated with its bounds and again with the plain
// reduction over all segments (the same arrays without bounds), and values and meshes are compared bit for
// bit. The lane bounds themselves are checked against the kernel's values, which catches a margin that is too
// thin long before a minimum changes.
#include "BoundedReduction.h"
#include "DistanceKernel.h"
#include "HandBuiltSegments.h"
#include "PartModelFixture.h"
#include "SegmentBounds.h"
#include "TetrahedraMesher.h"
#include "WallToolpath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Fieldcore::kBlockSize;
using Fieldcore::SegmentArrays;
using Fieldcore::SegmentBounds;
using FieldcoreTest::B;
using FieldcoreTest::TestRun;

struct Box {
    std::array<double, 3> lo, hi;
};

// Points all around and inside the box, out to `reach` box sizes beyond it, and a few far away.
std::vector<std::array<float, 3>> probePoints(const Box& box, std::uint32_t seed, std::size_t count) {
    std::mt19937 random(seed);
    std::vector<std::array<float, 3>> points;
    for (std::size_t n = 0; n < count; ++n) {
        const double reach = n % 4 == 0 ? 3.0 : 0.25;
        std::array<float, 3> p;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const double size = std::max(box.hi[axis] - box.lo[axis], 1e-3);
            std::uniform_real_distribution<double> coordinate(box.lo[axis] - reach * size,
                                                              box.hi[axis] + reach * size);
            p[axis] = static_cast<float>(coordinate(random));
        }
        points.push_back(p);
    }
    for (float far : {1e3f, -1e5f, 3e7f}) {
        points.push_back({static_cast<float>(box.lo[0]) + far, static_cast<float>(box.hi[1]),
                          static_cast<float>(box.lo[2]) - far / 2});
    }
    return points;
}

std::uint32_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

SegmentArrays withoutBounds(SegmentArrays segments) {
    segments.bounds = nullptr;
    return segments;
}

// Every lane value at every probe is at least its group's bound, and the culled field and rows are the plain
// ones.
void expectBoundedEqualsPlain(const SegmentArrays& bounded, const Box& box, std::uint32_t seed) {
    ASSERT_NE(bounded.bounds, nullptr);
    const SegmentBounds& bounds = *bounded.bounds;
    const SegmentArrays plain = withoutBounds(bounded);
    const std::vector<std::array<float, 3>> probes = probePoints(box, seed, 300);
    alignas(Fieldcore::kVectorBytes) float values[kBlockSize];
    const std::uint64_t blocks = (bounded.segmentCount + kBlockSize - 1) / kBlockSize;
    for (const auto& p : probes) {
        const double magnitude = std::abs(p[0]) + std::abs(p[1]) + std::abs(p[2]);
        for (std::uint64_t block = 0; block < blocks; ++block) {
            // A block with a lane that has no bound is evaluated everywhere; its groups' boxes go unused.
            const std::vector<std::uint64_t>& unbounded = bounds.unboundedBlocks();
            if (std::find(unbounded.begin(), unbounded.end(), block) != unbounded.end())
                continue;
            Fieldcore::evaluateSegmentBlock(plain, values, p[0], p[1], p[2], block);
            for (std::size_t g = 0; g < Fieldcore::kGroupsPerBlock; ++g) {
                const Fieldcore::BoundBox& group = bounds.group(block, g);
                if (group.isEmpty())
                    continue;
                const double bound = Fieldcore::lowerBound(group, p[0], p[0], p[1], p[2], magnitude);
                for (std::size_t l = 0; l < Fieldcore::kGroupLanes; ++l) {
                    const std::uint64_t k = block * kBlockSize + g * Fieldcore::kGroupLanes + l;
                    if (k >= bounded.segmentCount)
                        break;
                    ASSERT_GE(values[g * Fieldcore::kGroupLanes + l], bound)
                        << "segment " << k << " at (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
                }
            }
        }
        ASSERT_EQ(bits(Fieldcore::evaluateField(bounded, p[0], p[1], p[2])),
                  bits(Fieldcore::evaluateField(plain, p[0], p[1], p[2])))
            << "(" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    }
    // Rows longer than a tile, across the box and beyond it.
    constexpr std::uint64_t kColumns = 2 * Fieldcore::kTileColumns + 22;
    std::vector<float> culledRow(kColumns), plainRow(kColumns);
    for (std::size_t n = 0; n + 1 < probes.size(); n += 10) {
        const float x0 = probes[n][0];
        const float step = static_cast<float>((box.hi[0] - box.lo[0] + 1.0) * 1.5 / kColumns);
        Fieldcore::evaluateFieldRow(bounded, culledRow.data(), kColumns, x0, probes[n][1], probes[n][2],
                                    step);
        Fieldcore::evaluateFieldRow(plain, plainRow.data(), kColumns, x0, probes[n][1], probes[n][2], step);
        ASSERT_EQ(std::memcmp(culledRow.data(), plainRow.data(), kColumns * sizeof(float)), 0)
            << "row at y " << probes[n][1] << ", z " << probes[n][2];
    }
}

Box modelBox(IPeloUnknown& root) {
    const Fieldcore::BoundingBox b = Fieldcore::query<IFieldcorePartModelParameters>(root)->getBoundingBox();
    return {b.min, b.max};
}

// The grid of the box around the model, two cells beyond it on every side.
Fieldcore::IsosurfaceGrid gridAround(const Box& box, double cellSize, std::array<double, 3>* origin = nullptr,
                                     std::array<double, 3>* halfExtent = nullptr) {
    std::array<double, 3> o, h;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        o[axis] = (box.lo[axis] + box.hi[axis]) / 2;
        h[axis] = (box.hi[axis] - box.lo[axis]) / 2 + 2 * cellSize;
    }
    if (origin != nullptr)
        *origin = o, *halfExtent = h;
    return Fieldcore::makeIsosurfaceGrid(o, h, cellSize);
}

// The plain mesh of the box around the model: every node of every slice evaluated on the model's pool
// without bounds, swept in one band on this thread.
TriangleMesh plainMesh(Fieldcore::CpuPartModel& model, const Box& box, double cellSize) {
    const SegmentArrays plain = withoutBounds(model.segments());
    const Fieldcore::IsosurfaceGrid grid = gridAround(box, cellSize);
    return Fieldcore::extractIsosurface(grid, [&](float* output, const std::array<float, 3>& corner) {
        model.pool().submit(&plain, grid.columns, grid.rows, output, grid.step, corner.data());
        model.pool().wait();
    });
}

// The same box through the model's extractor: culled, tiles away from the surface left unevaluated, meshed in
// bands on the pool.
TriangleMesh extractorMesh(IPeloUnknown& root, const Box& box, double cellSize) {
    std::array<double, 3> origin, halfExtent;
    gridAround(box, cellSize, &origin, &halfExtent);
    const auto extractor = Fieldcore::query<IFieldcorePartModelParameters>(root)->createIsosurfaceExtractor();
    return extractor->extract(origin, halfExtent, cellSize);
}

void expectSameMesh(const TriangleMesh& a, const TriangleMesh& b) {
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_EQ(a.triangles, b.triangles);
    EXPECT_EQ(std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(a.vertices[0])),
              0);
}

// A random walk of runs: steps from a hundredth to two millimetres, height axes tilting and now and then
// turning sideways, widths and heights from 0.2 to 3.
std::vector<TestRun> randomRuns(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-1, 1), size(0.2, 3), stepLength(0.01, 2);
    std::uniform_int_distribution<int> pointCount(1, 150), runCount(1, 4);
    std::vector<TestRun> runs(static_cast<std::size_t>(runCount(random)));
    Fieldcore::Vector3 at{0, 0, 0};
    for (TestRun& run : runs) {
        run.parameters = FieldcoreTest::runParameters(size(random), size(random), 0.3 * unit(random));
        const int points = pointCount(random);
        for (int n = 0; n < points; ++n) {
            const double step = stepLength(random);
            at = {at.x + step * unit(random), at.y + step * unit(random), at.z + 0.3 * step * unit(random)};
            Fieldcore::Vector3 axis{0.3 * unit(random), 0.3 * unit(random), 1};
            if (n % 7 == 3)
                axis = {unit(random), 1, 0.1 * unit(random)};
            run.points.push_back(FieldcoreTest::point(at.x, at.y, at.z, axis));
        }
    }
    return runs;
}

TestRun runOf(std::vector<Fieldcore::ToolpathPoint> points, double width, double height) {
    TestRun run;
    run.points = std::move(points);
    run.parameters = FieldcoreTest::runParameters(width, height);
    return run;
}

std::vector<TestRun> wallRuns(const FieldcoreTest::WallShape& shape) {
    std::vector<TestRun> runs;
    for (std::uint64_t layer = 0; layer < shape.layers; ++layer) {
        runs.push_back(runOf(FieldcoreTest::wallLoop(shape, shape.pitch * static_cast<double>(layer)),
                             shape.width, shape.height));
    }
    return runs;
}

// Segments of a thousandth of a millimetre whose height axes alternate between up and sideways.
TestRun turningShortSegments() {
    std::vector<Fieldcore::ToolpathPoint> points;
    for (int n = 0; n < 2 * static_cast<int>(B) + 5; ++n) {
        const Fieldcore::Vector3 axis =
            n % 2 == 0 ? Fieldcore::Vector3{0, 0, 1} : Fieldcore::Vector3{0, 1, 0};
        points.push_back(FieldcoreTest::point(1e-3 * n, 0.5, 0.25, axis));
    }
    return runOf(points, 0.8, 0.5);
}

// Repeated points, a vertical move with a vertical axis, an axis flipping through zero along a segment, then
// ordinary segments.
TestRun degenerateSegments() {
    std::vector<Fieldcore::ToolpathPoint> points = {FieldcoreTest::point(0, 0, 0),
                                                    FieldcoreTest::point(0, 0, 0),
                                                    FieldcoreTest::point(0, 0, 4),
                                                    FieldcoreTest::point(3, 0, 4),
                                                    FieldcoreTest::point(6, 0, 4, {0, 0, -1}),
                                                    FieldcoreTest::point(6, 0, 4),
                                                    FieldcoreTest::point(6, 3, 4),
                                                    FieldcoreTest::point(6, 3, 4)};
    return runOf(points, 2, 1);
}

struct Scene {
    const char* name;
    std::vector<TestRun> runs;
};

std::vector<Scene> scenes() {
    FieldcoreTest::WallShape wall;
    wall.layers = 3;
    FieldcoreTest::WallShape farWall = wall;
    farWall.pointsPerLoop = 31;
    farWall.origin = {1.5e4, -2.5e4, 7e3};
    // The built-in sample's shape: four wide layers, then three narrow ones.
    FieldcoreTest::WallShape sampleWide{4, 17, 2.4, 1.0, 0.85, {0, 0, 0.1}};
    FieldcoreTest::WallShape sampleNarrow{3, 17, 1.6, 0.6, 0.51, {0, 0, 3.5}};
    std::vector<TestRun> sample = wallRuns(sampleWide);
    for (TestRun& run : wallRuns(sampleNarrow))
        sample.push_back(std::move(run));

    std::vector<Scene> all = {
        {"sample wall", sample},
        {"round-bead wall", wallRuns(wall)},
        {"wall far from the origin", wallRuns(farWall)},
        {"one segment", {runOf(FieldcoreTest::pointsAlongX(2), 1, 1)}},
        {"B + 1 segments", {runOf(FieldcoreTest::pointsAlongX(B + 2, {0, 0, 0}, 0.25), 1, 0.6)}},
        {"short segments turning 90 degrees", {turningShortSegments()}},
        {"huge and tiny beads",
         {runOf(FieldcoreTest::pointsAlongX(40, {0, 0, 0}, 5.0), 300, 100),
          runOf(FieldcoreTest::pointsAlongX(B + 3, {2, 1, 0.5}, 1e-3), 2e-3, 1e-3)}},
        {"narrower than high", {runOf(FieldcoreTest::pointsAlongX(30, {0, 0, 0}, 0.5), 0.4, 2)}},
        {"degenerate segments", {degenerateSegments()}},
    };
    for (std::uint32_t seed : {1u, 2u, 3u, 4u})
        all.push_back({"random toolpath", randomRuns(seed)});
    return all;
}

TEST(BoundedReduction, ValuesRowsAndLaneBoundsMatchThePlainReduction) {
    std::uint32_t seed = 100;
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        std::unique_ptr<IPeloUnknown> root = FieldcoreTest::buildPartModel(scene.runs);
        Fieldcore::CpuPartModel& model = FieldcoreTest::cpuPartModel(*root);
        expectBoundedEqualsPlain(model.segments(), modelBox(*root), ++seed);
    }
}

// Keep the grids small: huge beads and long walks get a coarser cell.
double sceneCellSize(const Box& box) {
    double largest = 0;
    for (std::size_t axis = 0; axis < 3; ++axis)
        largest = std::max(largest, box.hi[axis] - box.lo[axis]);
    return std::max(largest / 40, 1e-4);
}

TEST(BoundedReduction, PoolSlicesAndMeshesMatchThePlainReduction) {
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        std::unique_ptr<IPeloUnknown> root = FieldcoreTest::buildPartModel(scene.runs);
        Fieldcore::CpuPartModel& model = FieldcoreTest::cpuPartModel(*root);
        const Box box = modelBox(*root);
        const double cellSize = sceneCellSize(box);
        expectSameMesh(extractorMesh(*root, box, cellSize), plainMesh(model, box, cellSize));

        // evaluateSlice through the interface, centred inside the box.
        const SegmentArrays plain = withoutBounds(model.segments());
        auto* field = Fieldcore::query<IFieldcorePartModelParameters>(*root);
        constexpr std::uint64_t kColumns = 90, kRows = 7;
        std::vector<float> culled(kColumns * kRows), reference(kColumns * kRows);
        const double centre[2] = {(box.lo[0] + box.hi[0]) / 2, (box.lo[1] + box.hi[1]) / 2};
        const double z = (box.lo[2] + box.hi[2]) / 2;
        field->evaluateSlice(culled.data(), kColumns, kRows, z, cellSize, centre);
        Fieldcore::evaluateSliceGrid(plain, reference.data(), kColumns, kRows, z, cellSize, centre);
        EXPECT_EQ(std::memcmp(culled.data(), reference.data(), culled.size() * sizeof(float)), 0);
    }
}

// The mesher's slices may leave a node unevaluated only where it and every node one step from it along any
// axis lie outside; there it reads kFieldMax. Everywhere else they hold the plain field bit for bit.
TEST(BoundedReduction, MeshingSlicesSkipOnlyNodesWithAllNeighboursOutside) {
    for (const Scene& scene : scenes()) {
        SCOPED_TRACE(scene.name);
        std::unique_ptr<IPeloUnknown> root = FieldcoreTest::buildPartModel(scene.runs);
        Fieldcore::CpuPartModel& model = FieldcoreTest::cpuPartModel(*root);
        const SegmentArrays plainSegments = withoutBounds(model.segments());
        const Box box = modelBox(*root);
        const Fieldcore::IsosurfaceGrid grid = gridAround(box, sceneCellSize(box));
        const std::uint64_t nx = grid.columns, ny = grid.rows, sliceNodes = nx * ny;
        std::vector<float> plain(sliceNodes * grid.slices), meshing(sliceNodes * grid.slices);
        float z = grid.corner[2];
        for (std::uint64_t k = 0; k < grid.slices; ++k, z = z + grid.step) {
            const float corner[3] = {grid.corner[0], grid.corner[1], z};
            model.pool().submit(&plainSegments, nx, ny, plain.data() + k * sliceNodes, grid.step, corner);
            model.pool().wait();
            for (std::uint64_t row = 0; row < ny; ++row) {
                Fieldcore::evaluateGridRow(model.segments(), meshing.data() + k * sliceNodes, nx, grid.step,
                                           corner, row, true);
            }
        }
        std::uint64_t skipped = 0;
        for (std::uint64_t k = 0; k < grid.slices; ++k) {
            for (std::uint64_t j = 0; j < ny; ++j) {
                for (std::uint64_t i = 0; i < nx; ++i) {
                    const std::uint64_t node = i + j * nx + k * sliceNodes;
                    if (bits(meshing[node]) == bits(plain[node]))
                        continue;
                    ++skipped;
                    ASSERT_EQ(meshing[node], Fieldcore::kFieldMax) << "node " << i << ", " << j << ", " << k;
                    for (std::uint64_t n = 0; n < 27; ++n) {
                        const std::uint64_t a = i + n % 3, b = j + n / 3 % 3, c = k + n / 9;
                        if (a == 0 || b == 0 || c == 0 || a > nx || b > ny || c > grid.slices)
                            continue; // beyond the grid
                        ASSERT_GT(plain[(a - 1) + (b - 1) * nx + (c - 1) * sliceNodes], 0.0f)
                            << "node " << i << ", " << j << ", " << k << ", neighbour " << n;
                    }
                }
            }
        }
        if (std::string(scene.name) == "sample wall") {
            EXPECT_GT(skipped, sliceNodes) << "the sample's box has room around the wall to skip";
        }
    }
}

// Up vectors that come near zero have no bound: a |U|² below the smallest normal float makes the reciprocal
// estimate infinite, and the kernel's value is then no distance at all. Such lanes' blocks are evaluated at
// every point, which keeps even that value.
TEST(BoundedReduction, UpVectorsNearZeroAreEvaluatedEverywhere) {
    struct Case {
        const char* name;
        FieldcoreTest::Float3 upAtStart, upChange;
    };
    const Case cases[] = {
        {"below the smallest normal square", {0, 0, 1e-21f}, {0, 0, 0}},
        {"small everywhere", {0, 0, 1e-12f}, {0, 1e-12f, 0}},
        {"through zero mid-segment", {0, 0, 1}, {0, 0, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldcoreTest::HandBuiltSegments segments(B + 1);
        for (std::uint64_t k = 0; k <= B; ++k) {
            segments.setBead(k, {float(k), 0, 0}, {float(k) + 1, 0, 0}, {0, 0, 1}, {0, 0, 1}, 1, 1);
        }
        segments.setRaw(B, {0, 50, 0}, {1, 0, 0}, 1, c.upAtStart, c.upChange, 0.5f, 0.5f);
        const SegmentBounds bounds(segments.view());
        SegmentArrays bounded = segments.view();
        bounded.bounds = &bounds;
        EXPECT_EQ(bounds.unboundedBlocks(), std::vector<std::uint64_t>{1});
        expectBoundedEqualsPlain(bounded, {{0, -1, -1}, {float(B) + 1, 51, 1}}, 7);
    }
}

TEST(BoundedReduction, LanesThatNeverLowerTheFieldAreLeftOut) {
    // Zero-length segments read kFieldMax everywhere.
    const std::unique_ptr<IPeloUnknown> root = FieldcoreTest::buildPartModel(
        {runOf({FieldcoreTest::point(1, 1, 1), FieldcoreTest::point(1, 1, 1), FieldcoreTest::point(1, 1, 1)},
               1, 1)});
    const SegmentBounds& bounds = *FieldcoreTest::cpuPartModel(*root).segments().bounds;
    EXPECT_TRUE(bounds.boundedBlocks().empty());
    EXPECT_TRUE(bounds.unboundedBlocks().empty());
    EXPECT_EQ(Fieldcore::query<IFieldcorePartModelParameters>(*root)->evaluatePoint(1, 1, 5),
              static_cast<double>(Fieldcore::kFieldMax));
}

TEST(BoundedReduction, NonFiniteGridCoordinatesReadAsThePlainReduction) {
    const std::unique_ptr<IPeloUnknown> root = FieldcoreTest::buildPartModel(wallRuns({2, 31}));
    const SegmentArrays& bounded = FieldcoreTest::cpuPartModel(*root).segments();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const std::array<float, 3>& p : {std::array<float, 3>{nan, 1, 1}, {1, inf, 1}, {1, 1, -inf}}) {
        EXPECT_EQ(bits(Fieldcore::evaluateField(bounded, p[0], p[1], p[2])),
                  bits(Fieldcore::evaluateField(withoutBounds(bounded), p[0], p[1], p[2])));
    }
    std::vector<float> culled(100), plain(100);
    Fieldcore::evaluateFieldRow(bounded, culled.data(), 100, -5, 3, 0.5, inf);
    Fieldcore::evaluateFieldRow(withoutBounds(bounded), plain.data(), 100, -5, 3, 0.5, inf);
    EXPECT_EQ(std::memcmp(culled.data(), plain.data(), sizeof(float) * 100), 0);
}

} // namespace
