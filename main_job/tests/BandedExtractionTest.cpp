#include "MeshChecks.h"
#include "SampleToolpath.h"
#include "ToolpathPart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace MainJob;

constexpr double kSampleCell = 0.5;

struct SamplePart : ToolpathPart {
    explicit SamplePart(EngineBuild build) : ToolpathPart(build, sampleToolpath()) {}
    TriangleMesh extract(std::uint64_t bands) { return ToolpathPart::extract(kSampleCell, bands); }
};

TEST(BandPlan, SnapsToPowersOfTwoAndCoversThePartWithMargin) {
    const Fieldcore::BoundingBox box{{-1.3, 2.2, 0.05}, {40.7, 21.1, 6.3}};
    for (const double cellSize : {0.3, 0.25, 0.1}) {
        for (const std::uint64_t bands : {1u, 3u, 8u}) {
            const BandPlan plan = planBands(box, cellSize, bands);
            int exponent = 0;
            EXPECT_EQ(std::frexp(plan.cellSize, &exponent), 0.5);
            EXPECT_LE(plan.cellSize, cellSize);
            EXPECT_GT(2 * plan.cellSize, cellSize);
            EXPECT_EQ(plan.bands, bands);
            EXPECT_EQ(plan.slabsPerBand % 2, 1u);
            const double h = plan.cellSize;
            // Nodes keep one fraction of a cell off its multiples on every axis, away from eighths of a cell.
            const double fraction = plan.corner[0] / h - std::floor(plan.corner[0] / h);
            EXPECT_NE(std::fmod(fraction * 8, 1.0), 0.0);
            for (std::size_t axis = 0; axis < 3; ++axis) {
                EXPECT_EQ(plan.corner[axis] / h - std::floor(plan.corner[axis] / h), fraction);
                EXPECT_LE(plan.corner[axis], box.min[axis] - 2 * h);
            }
            // The last nodes in x and y lie one cell short of the far face.
            EXPECT_GE(plan.corner[0] + 2 * plan.halfExtent[0] - h, box.max[0] + 2 * h);
            EXPECT_GE(plan.corner[1] + 2 * plan.halfExtent[1] - h, box.max[1] + 2 * h);
            EXPECT_GE(plan.bandBottom(plan.bands), box.max[2] + 2 * h);
            EXPECT_EQ(2 * plan.halfExtent[2], double(plan.slabsPerBand + 1) * h);
        }
    }
    // No more bands than slabs: 0.1 mm of part, 2.61 cells below it and 2 above make 6 slabs of 0.25 mm.
    EXPECT_EQ(planBands({{0, 0, 0}, {1, 1, 0.1}}, 0.25, 100).bands, 6u);
    EXPECT_THROW(planBands(box, 0.0, 4), std::invalid_argument);
    EXPECT_THROW(planBands(box, std::nan(""), 4), std::invalid_argument);
    EXPECT_THROW(planBands({{1, 1, 1}, {0, 0, 0}}, 0.25, 4), std::invalid_argument); // a part without points
    EXPECT_THROW(planBands(box, 1e-9, 4), std::invalid_argument);
}

// A cell size no grid can use for the part is refused with the reason, from the coarsest the part allows (its
// largest extent) down to where node coordinates leave float's exact range.
TEST(BandPlan, NamesWhyACellSizeCannotBeUsed) {
    const Fieldcore::BoundingBox box{{-1.3, 2.2, 0.05}, {40.7, 21.1, 6.3}}; // 42 mm across at most
    EXPECT_EQ(coarsestCellSize(box), 42.0);
    EXPECT_EQ(planBands(box, 42.0, 8).cellSize, 32.0);
    EXPECT_EQ(planBands({{0, 0, 0}, {0.1, 0.1, 1e-3}}, 0.1, 8).cellSize, 0.0625);
    const struct {
        Fieldcore::BoundingBox box;
        double cellSize;
        const char* message;
    } cases[] = {
        {box, 0.0, "the cell size must be positive"},
        {box, -0.5, "the cell size must be positive"},
        {box, std::numeric_limits<double>::infinity(), "the cell size must be positive"},
        {box, 42.5,
         "the cell size is too large for the part: 42.5 mm, more than the part's largest extent, 42 mm"},
        {box, 1e308, "the cell size is too large for the part: 1e+308 mm, more than"},
        {box, std::numeric_limits<double>::max(), "the cell size is too large for the part"},
        {{{0, 0, 0}, {0.1, 0.1, 1e-3}}, 0.11, "the cell size is too large for the part"},
        {box, 1e-9, "the cell size is too small for the part's size and position"},
        {{{1e5, 0, 0}, {1e5 + 1, 1, 1}}, 0.25, "the cell size is too small for the part's size and position"},
        {{{1, 1, 1}, {0, 0, 0}}, 0.25, "the part has no extent to extract"},
    };
    for (const auto& c : cases) {
        try {
            planBands(c.box, c.cellSize, 8);
            ADD_FAILURE() << "accepted " << c.cellSize;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u)
                << c.cellSize << ": " << error.what();
        }
    }
}

TEST(BandedExtraction, BandsWeldIntoTheMeshOfOneExtraction) {
    SamplePart part(bestBuild());
    const TriangleMesh whole = part.extract(1);
    ASSERT_FALSE(whole.triangles.empty());
    EXPECT_EQ(MeshChecks::edgeDefects(whole), MeshChecks::EdgeDefects{});
    for (const std::uint64_t bands : {2u, 5u, 8u}) {
        std::uint64_t reported = 0;
        const BandPlan plan = part.plan(kSampleCell, bands);
        const TriangleMesh banded =
            extractInBands(*part.extractor, plan,
                           [&](std::uint64_t done, const TriangleMesh&) { EXPECT_EQ(done, ++reported); });
        EXPECT_EQ(reported, bands);
        EXPECT_EQ(banded.vertices.size(), whole.vertices.size()) << bands;
        EXPECT_EQ(banded.triangles.size(), whole.triangles.size()) << bands;
        EXPECT_EQ(MeshChecks::edgeDefects(banded), MeshChecks::EdgeDefects{}) << bands;
        EXPECT_NEAR(MeshChecks::enclosedVolume(banded), MeshChecks::enclosedVolume(whole),
                    1e-9 * MeshChecks::enclosedVolume(whole));
    }
}

// The builds differ only in the rounding of fused against separate multiply-adds, so one extraction of the
// sample has the same structure in each and vertices a few float roundings apart.
TEST(BandedExtraction, TheThreeBuildsAgreeToRounding) {
    constexpr float kAgreement = 1e-4f; // mm; a few units in the last place of the sample's coordinates
    std::vector<TriangleMesh> meshes;
    for (const EngineBuild& build : FieldcoreBuilds::kBuilds) {
        if (build.processorRuns()) {
            meshes.push_back(SamplePart(build).extract(1));
        }
    }
    ASSERT_FALSE(meshes.empty());
    for (std::size_t other = 1; other < meshes.size(); ++other) {
        ASSERT_EQ(meshes[other].vertices.size(), meshes[0].vertices.size());
        EXPECT_EQ(meshes[other].triangles, meshes[0].triangles);
        float largest = 0.0f;
        for (std::size_t v = 0; v < meshes[0].vertices.size(); ++v) {
            for (std::size_t axis = 0; axis < 3; ++axis) {
                largest = std::max(largest,
                                   std::abs(meshes[other].vertices[v][axis] - meshes[0].vertices[v][axis]));
            }
        }
        EXPECT_LE(largest, kAgreement) << "build " << other;
    }
}

} // namespace
