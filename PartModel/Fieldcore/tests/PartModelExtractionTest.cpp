// Extraction through the public path: a part model built from runs, its extractor, its box.
#include "MeshChecks.h"
#include "PartModelFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

using namespace Fieldcore;
using Position = std::array<double, 3>;

class PartModelExtraction : public ::testing::Test {
protected:
    void build(const std::vector<FieldcoreTest::TestRun>& runs) {
        model = FieldcoreTest::buildPartModel(runs);
        parameters = Fieldcore::query<IFieldcorePartModelParameters>(*model);
        ASSERT_NE(parameters, nullptr);
        extractor = parameters->createIsosurfaceExtractor();
        ASSERT_NE(extractor, nullptr);
    }

    // The model's bounding box grown by `margin` on every side, as centre and half sizes.
    std::pair<Position, Position> boxAround(double margin) {
        const BoundingBox box = parameters->getBoundingBox();
        Position origin, halfExtent;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            origin[axis] = (box.min[axis] + box.max[axis]) / 2;
            halfExtent[axis] = (box.max[axis] - box.min[axis]) / 2 + margin;
        }
        return {origin, halfExtent};
    }

    std::unique_ptr<IPeloUnknown> model;
    IFieldcorePartModelParameters* parameters = nullptr;
    std::unique_ptr<IFieldcoreIsosurfaceExtractor> extractor; // released before the model
};

// A straight bead from (x0, y0, z0) along x, width 4 and height 2 (flat half width F = 1, radius 1).
constexpr double kBeadLength = 10.0;
constexpr double kHalfHeight = 1.0;
constexpr double kFlatHalfWidth = 1.0;
const Position kBeadStart = {0.1234, 0.0571, 0.0317}; // off the grid planes, so no node sits on a flat face

std::vector<FieldcoreTest::TestRun> straightBead() {
    FieldcoreTest::TestRun run;
    run.points = {FieldcoreTest::point(kBeadStart[0], kBeadStart[1], kBeadStart[2]),
                  FieldcoreTest::point(kBeadStart[0] + kBeadLength / 2, kBeadStart[1], kBeadStart[2]),
                  FieldcoreTest::point(kBeadStart[0] + kBeadLength, kBeadStart[1], kBeadStart[2])};
    run.parameters = FieldcoreTest::runParameters(2 * (kFlatHalfWidth + kHalfHeight), 2 * kHalfHeight);
    return {run};
}

// The swept stadium (area 4 F r + pi r^2 times the length) plus its two caps, which together make the stadium
// revolved about its up axis: a cylinder of radius F and height 2 r plus a half-disc of radius r swept round
// it.
double straightBeadVolume() {
    const double f = kFlatHalfWidth;
    const double r = kHalfHeight;
    return kBeadLength * (4 * f * r + M_PI * r * r) + 2 * M_PI * f * f * r + M_PI * M_PI * f * r * r +
           4.0 / 3.0 * M_PI * r * r * r;
}

// The rounded sides are cut like the sphere's surface: the relative volume error stays below
// kRelativeErrorPerSquaredCell * (h / r)^2 and shrinks with the square of the cell size.
TEST_F(PartModelExtraction, BeadInsideTheBoxIsClosedOutwardWithTheSweptVolume) {
    constexpr double kRelativeErrorPerSquaredCell = 0.15;
    build(straightBead());
    const double exact = straightBeadVolume();
    double previousError = 1.0;
    for (double cellSize : {0.2, 0.1, 0.05}) {
        const auto [origin, halfExtent] = boxAround(2 * cellSize);
        const TriangleMesh mesh = extractor->extract(origin, halfExtent, cellSize);
        EXPECT_TRUE(MeshChecks::indicesValidAndAllUsed(mesh));
        EXPECT_EQ(MeshChecks::edgeDefects(mesh), MeshChecks::EdgeDefects{}) << cellSize;
        const double volume = MeshChecks::enclosedVolume(mesh);
        const double error = std::abs(volume - exact) / exact;
        const double h = cellSize / kHalfHeight;
        EXPECT_LE(error, kRelativeErrorPerSquaredCell * h * h) << cellSize << " volume " << volume;
        EXPECT_LT(error, previousError / 2.5) << cellSize;
        previousError = error;
    }
}

TEST_F(PartModelExtraction, TheSameArgumentsGiveTheSameMesh) {
    build(straightBead());
    const auto [origin, halfExtent] = boxAround(0.5);
    const TriangleMesh first = extractor->extract(origin, halfExtent, 0.2);
    const TriangleMesh second = extractor->extract(origin, halfExtent, 0.2);
    EXPECT_FALSE(first.triangles.empty());
    EXPECT_EQ(first.vertices, second.vertices);
    EXPECT_EQ(first.triangles, second.triangles);
    const auto other = parameters->createIsosurfaceExtractor();
    EXPECT_EQ(other->extract(origin, halfExtent, 0.2).vertices, first.vertices);
}

TEST_F(PartModelExtraction, BoxesWithoutASurfaceGiveEmptyMeshes) {
    build(straightBead());
    const Position inside = {kBeadStart[0] + 5, kBeadStart[1], kBeadStart[2] + kHalfHeight};
    const TriangleMesh within = extractor->extract(inside, {0.5, 0.5, 0.5}, 0.1);
    EXPECT_TRUE(within.vertices.empty());
    EXPECT_TRUE(within.triangles.empty());
    const TriangleMesh away = extractor->extract({50, 50, 50}, {2, 2, 2}, 0.25);
    EXPECT_TRUE(away.vertices.empty());
    EXPECT_TRUE(away.triangles.empty());
}

TEST_F(PartModelExtraction, ASurfaceLeavingTheBoxIsOpenThereAndEveryIndexResolves) {
    build(straightBead());
    auto [origin, halfExtent] = boxAround(0.5);
    origin[2] =
        kBeadStart[2] + kHalfHeight + halfExtent[2]; // the bottom face now cuts the bead at its centre
    const TriangleMesh mesh = extractor->extract(origin, halfExtent, 0.2);
    EXPECT_FALSE(mesh.triangles.empty());
    EXPECT_TRUE(MeshChecks::indicesValidAndAllUsed(mesh));
    const MeshChecks::EdgeDefects defects = MeshChecks::edgeDefects(mesh);
    EXPECT_GT(defects.unpaired, 0u);
    EXPECT_EQ(defects.repeated, 0u);
}

TEST_F(PartModelExtraction, BadArgumentsThrowAndTheModelStaysUsable) {
    build(straightBead());
    const auto [origin, halfExtent] = boxAround(0.5);
    EXPECT_THROW(extractor->extract(origin, halfExtent, 0.0), std::invalid_argument);
    EXPECT_THROW(extractor->extract(origin, halfExtent, std::nan("")), std::invalid_argument);
    EXPECT_THROW(extractor->extract(origin, {1, -1, 1}, 0.2), std::invalid_argument);
    EXPECT_THROW(extractor->extract(origin, {1e10, 1e10, 1}, 1e-3), std::bad_alloc);
    EXPECT_FALSE(extractor->extract(origin, halfExtent, 0.2).triangles.empty());
    EXPECT_NEAR(parameters->evaluatePoint(kBeadStart[0] + 5, kBeadStart[1], kBeadStart[2] + kHalfHeight + 3),
                3 - kHalfHeight, 1e-5);
}

TEST_F(PartModelExtraction, TheExtractorAnswersItsOwnInterfacesOnly) {
    build(straightBead());
    auto* root = dynamic_cast<IPeloUnknown*>(extractor.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->queryInterface(interfaceIdOf<IPeloUnknown>), root);
    EXPECT_EQ(root->queryInterface(interfaceIdOf<IFieldcoreIsosurfaceExtractor>), extractor.get());
    EXPECT_EQ(root->queryInterface(interfaceIdOf<IFieldcorePartModelParameters>), nullptr);
    EXPECT_EQ(root->queryInterface(interfaceIdOf<IFieldcoreStorage>), nullptr);
}

} // namespace
