#include "EstimatedPart.h"
#include "MainJobRun.h"
#include "MeshChecks.h"
#include "SampleToolpath.h"
#include "ScratchPath.h"
#include "StlFile.h"
#include "ToolpathPart.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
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

// The bands, one after another, give the triangles of one extraction of the whole box, corner for corner and
// bit for bit, in the same order.
TEST(BandedExtraction, BandsGiveTheTrianglesOfOneExtraction) {
    SamplePart part(bestBuild());
    const TriangleMesh whole = part.extract(1);
    ASSERT_FALSE(whole.triangles.empty());
    EXPECT_EQ(MeshChecks::edgeDefects(whole), MeshChecks::EdgeDefects{});
    const auto cornersOf = [](const TriangleMesh& mesh) {
        std::vector<std::array<std::uint32_t, 9>> corners;
        for (const auto& triangle : mesh.triangles) {
            std::array<std::uint32_t, 9>& bits = corners.emplace_back();
            for (std::size_t c = 0; c < 9; ++c) {
                bits[c] = std::bit_cast<std::uint32_t>(mesh.vertices[triangle[c / 3]][c % 3]);
            }
        }
        return corners;
    };
    for (const std::uint64_t bands : {2u, 5u, 8u}) {
        std::uint64_t next = 0;
        TriangleMesh banded;
        extractInBands(
            *part.extractor, part.plan(kSampleCell, bands), [&](std::uint64_t band, TriangleMesh&& mesh) {
                EXPECT_EQ(band, next++);
                const std::uint64_t offset = banded.vertices.size();
                banded.vertices.insert(banded.vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
                for (const auto& triangle : mesh.triangles) {
                    banded.triangles.push_back(
                        {triangle[0] + offset, triangle[1] + offset, triangle[2] + offset});
                }
            });
        EXPECT_EQ(next, bands);
        EXPECT_TRUE(cornersOf(banded) == cornersOf(whole)) << bands;
    }
}

// A job squeezed by --max-memory into more bands writes the STL of the job with room, byte for byte.
TEST(BandedExtraction, AJobInMoreBandsForLessMemoryWritesTheSameStl) {
    const std::filesystem::path folder = scratchPath("banded_extraction_job");
    std::filesystem::create_directories(folder);
    const auto run = [&](const std::string& name, const std::string& arguments) {
        const std::filesystem::path stl = folder / name;
        const Outcome job = runMainJob("--cell-size 0.125 --output " + stl.string() + " " + arguments);
        EXPECT_EQ(job.status, 0) << job.output;
        return std::make_pair(job.output, StlFile::bytesOf(stl));
    };
    // The largest limit, a mebibyte at a time below what 8 bands need, under which more bands fit.
    const EstimatedPart part(sampleToolpath(), 0.125);
    const BandPlan plan = part.plan(0.125, 8);
    const double mebibyte = 1024.0 * 1024.0;
    double limit = std::floor(part.estimate(plan).peakBytes / mebibyte);
    for (; limit > 0; --limit) {
        const MemoryLimits tight{static_cast<std::uint64_t>(limit * mebibyte), std::nullopt};
        if (!refusalOf(part.estimate(planToFit(part.facts, part.box, plan, tight)), tight)) {
            break;
        }
    }
    ASSERT_GT(limit, 0);
    const auto [roomy, roomyStl] = run("roomy.stl", "--max-memory 4G");
    const auto [tight, tightStl] = run("tight.stl", "--max-memory " + std::to_string(int(limit)) + "M");
    EXPECT_EQ(roomy.find("so that a band fits the memory"), std::string::npos) << roomy;
    EXPECT_NE(tight.find("so that a band fits the memory"), std::string::npos) << tight;
    EXPECT_NE(tight.find("extracting  band 9/"), std::string::npos) << tight;
    EXPECT_EQ(tight.find("extracting  band 9/8"), std::string::npos) << tight;
    ASSERT_FALSE(roomyStl.empty());
    EXPECT_TRUE(tightStl == roomyStl);
    std::filesystem::remove_all(folder);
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
