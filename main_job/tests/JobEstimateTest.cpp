// The job's estimate against what extraction really gives: near the triangles made, and refusing only what
// cannot fit, with more bands first.
#include "JobEstimate.h"
#include "EstimatedPart.h"
#include "MainJobRun.h"
#include "MemoryLimit.h"
#include "RoundedWall.h"
#include "SampleToolpath.h"
#include "ScratchPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

using namespace MainJob;

// The estimate's triangles over the mesh's: the coarse pass misses fine detail, which it allows for, and a
// band may hold all of a flat face that the coarse pass places within an eighth of its cell.
constexpr double kFewest = 0.8, kMost = 1.5, kMostInABand = 2.0;

TEST(JobEstimate, FollowsTheMeshAndItsLargestBand) {
    const struct {
        const char* name;
        ToolpathText::Toolpath toolpath;
        double cellSize;
        std::uint64_t bands;
    } cases[] = {
        {"sample", sampleToolpath(), 0.25, 3},
        {"sample", sampleToolpath(), 0.0625, 8},
        {"straight bead", ToolpathText::parseToolpath("run 2 1 0\n0 0 0 0 0 1\n5 0 0 0 0 1\n"), 0.125, 4},
        {"rising thin bead", ToolpathText::parseToolpath("run 0.5 0.5 0\n0 0 0 0 0 1\n20 3 4 0 0 1\n"),
         0.0625, 8},
        {"rounded wall", roundedWall(30), 0.125, 8},
    };
    for (const auto& c : cases) {
        EstimatedPart part(c.toolpath, c.cellSize);
        const BandPlan plan = part.plan(c.cellSize, c.bands);
        double triangles = 0.0, mostInABand = 0.0;
        extractInBands(*part.extractor, plan, [&](std::uint64_t, TriangleMesh&& band) {
            triangles += static_cast<double>(band.triangles.size());
            mostInABand = std::max(mostInABand, static_cast<double>(band.triangles.size()));
        });
        const JobEstimate estimate = part.estimate(plan);
        std::printf("%s at %g mm: %.0f triangles estimated for %.0f, %.0f in the largest band for %.0f\n",
                    c.name, c.cellSize, estimate.triangles, triangles, estimate.bandTriangles, mostInABand);
        EXPECT_GE(estimate.triangles, kFewest * triangles) << c.name << " at " << c.cellSize;
        EXPECT_LE(estimate.triangles, kMost * triangles) << c.name << " at " << c.cellSize;
        EXPECT_GE(estimate.bandTriangles, kFewest * mostInABand) << c.name << " at " << c.cellSize;
        EXPECT_LE(estimate.bandTriangles, kMostInABand * mostInABand) << c.name << " at " << c.cellSize;
        const double nx = 2 * std::ceil(plan.halfExtent[0] / plan.cellSize);
        const double ny = 2 * std::ceil(plan.halfExtent[1] / plan.cellSize);
        EXPECT_EQ(estimate.sliceBytes, 3 * nx * ny * sizeof(float)) << c.name; // meshed two, the next one
        EXPECT_GE(estimate.peakBytes, estimate.heldBytes + estimate.sliceBytes + 60.0 * mostInABand)
            << c.name;
        EXPECT_GT(estimate.addressSpaceBytes, estimate.peakBytes) << c.name;
    }
}

TEST(JobEstimate, RefusesPastTheStlCountOrAMemoryLimit) {
    EstimatedPart part(sampleToolpath(), 0.125);
    const JobEstimate fine = part.estimate(part.plan(1e-3, 8));
    EXPECT_NE(refusalOf(fine, {}).value_or("").find("more than the 4294967295 a binary STL file holds"),
              std::string::npos);

    const JobEstimate estimate = part.estimate(part.plan(0.125, 8));
    const auto resident = static_cast<std::uint64_t>(estimate.peakBytes);
    const auto addressSpace = static_cast<std::uint64_t>(estimate.addressSpaceBytes);
    EXPECT_FALSE(refusalOf(estimate, {}));
    EXPECT_FALSE(refusalOf(estimate, {resident + 1, addressSpace + 1}));
    EXPECT_NE(refusalOf(estimate, {resident - 1, std::nullopt}).value_or("").find("it may use"),
              std::string::npos);
    EXPECT_NE(refusalOf(estimate, {std::nullopt, addressSpace - 1}).value_or("").find("address-space limit"),
              std::string::npos);
}

// Short of memory, the job takes the fewest bands that fit; coarser cells only when one slab a band cannot.
TEST(JobEstimate, MoreBandsBeforeACoarserCell) {
    EstimatedPart part(sampleToolpath(), 0.0625);
    const BandPlan plan = part.plan(0.0625, 2);
    const JobEstimate roomy = part.estimate(plan);
    const MemoryLimits tight{
        static_cast<std::uint64_t>(roomy.heldBytes + 0.5 * (roomy.peakBytes - roomy.heldBytes)),
        std::nullopt};
    ASSERT_TRUE(refusalOf(roomy, tight));
    const BandPlan fitted = planToFit(part.facts, part.box, plan, tight);
    EXPECT_GT(fitted.bands, plan.bands);
    EXPECT_EQ(fitted.cellSize, plan.cellSize);
    EXPECT_FALSE(refusalOf(part.estimate(fitted), tight));
    EXPECT_TRUE(refusalOf(part.estimate(part.plan(0.0625, fitted.bands - 1)), tight)) << fitted.bands;
    EXPECT_EQ(planToFit(part.facts, part.box, plan, {}).bands, plan.bands);

    // Below what any band count needs: the plan that needs least, refused; a coarser cell fits.
    double least = roomy.peakBytes;
    for (std::uint64_t bands = plan.bands; bands <= part.plan(0.0625, 1000000).bands; ++bands) {
        least = std::min(least, part.estimate(part.plan(0.0625, bands)).peakBytes);
    }
    const MemoryLimits tighter{static_cast<std::uint64_t>(least) - 1, std::nullopt};
    const BandPlan last = planToFit(part.facts, part.box, plan, tighter);
    EXPECT_EQ(part.estimate(last).peakBytes, least);
    EXPECT_TRUE(refusalOf(part.estimate(last), tighter));
    const std::optional<double> coarser = fittingCellSize(part.facts, part.box, plan, part.coarsest, tighter);
    ASSERT_TRUE(coarser);
    EXPECT_EQ(*coarser, 0.125);
    // None fits below what the toolpath and part model hold.
    EXPECT_FALSE(fittingCellSize(part.facts, part.box, plan, part.coarsest,
                                 {static_cast<std::uint64_t>(roomy.heldBytes), std::nullopt}));
}

// A large part under an address-space limit: the part model fits, its mesh at the cell asked for would not,
// even in more bands (its flat top lies in one slab). Refused after the coarse pass, before any extraction,
// with a cell size that fits.
TEST(JobEstimate, ALargePartUnderAnAddressSpaceLimitIsRefusedBeforeExtracting) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot start under an address-space limit";
#endif
    const std::filesystem::path folder = scratchPath("job_estimate_address_space");
    std::filesystem::create_directories(folder);
    const std::filesystem::path toolpath = folder / "block.toolpath";
    {
        // 15 layers of raster lines 1 mm apart over 100 x 100 mm, a point every 0.5 mm: 304,515 points, one
        // run.
        std::ofstream file(toolpath);
        file << "run 1.3 1 0\n";
        for (int layer = 0; layer < 15; ++layer) {
            for (int line = 0; line <= 100; ++line) {
                for (int n = 0; n <= 200; ++n) {
                    const double along = line % 2 == 0 ? 0.5 * n : 100 - 0.5 * n;
                    const double x = layer % 2 == 0 ? along : line, y = layer % 2 == 0 ? line : along;
                    file << x << ' ' << y << ' ' << 0.8 * layer << " 0 0 1\n";
                }
            }
        }
    }
    const std::filesystem::path stl = folder / "block.stl";
    const Outcome job =
        runMainJob("--toolpath " + toolpath.string() + " --cell-size 0.0625 --output " + stl.string(),
                   "ulimit -v 3000000; ");
    EXPECT_EQ(job.status, 1) << job.output;
    EXPECT_NE(job.output.find("estimate    "), std::string::npos) << job.output;
    EXPECT_EQ(job.output.find("extracting"), std::string::npos) << job.output;
    EXPECT_NE(job.output.find("the address-space limit allows; --cell-size 0.125 fits"), std::string::npos)
        << job.output;
    EXPECT_FALSE(std::filesystem::exists(stl));
    std::filesystem::remove_all(folder);
}

TEST(JobEstimate, CellSizesOfTheCoarsePass) {
    EXPECT_EQ(coarsestUsefulCell(0.3), 0.25);
    EXPECT_EQ(coarsestUsefulCell(0.5), 0.5);
    EXPECT_EQ(coarsestUsefulCell(3.0), 2.0);
    const Fieldcore::BoundingBox sample{{-1.2, -1.2, -0.6}, {41.2, 21.2, 5.62}};
    const Fieldcore::BoundingBox block{{-1, -1, -1}, {101, 101, 199}};
    const struct {
        const Fieldcore::BoundingBox* box;
        double cellSize, coarsestCell, sampleCell;
    } cases[] = {
        {&sample, 0.0625, 0.25, 0.25}, // four times coarser
        {&sample, 0.125, 0.25, 0.5},   // up to twice the coarsest useful cell
        {&sample, 1.0, 0.25, 1.0},     // never finer than the job
        {&block, 0.25, 0.5, 1.0},      // coarser still for a quick pass over a large box
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sampleCellSize(*c.box, c.cellSize, c.coarsestCell), c.sampleCell) << c.cellSize;
    }
}

TEST(MemoryLimit, ByteAmountsReadAndShow) {
    const struct {
        const char* text;
        std::uint64_t bytes;
    } amounts[] = {{"1", 1},           {"100000", 100000},   {"512K", 512u << 10},
                   {"64M", 64u << 20}, {"1.5G", 3ull << 29}, {"2T", 2ull << 40}};
    for (const auto& a : amounts) {
        EXPECT_EQ(parseByteAmount(a.text), a.bytes) << a.text;
    }
    for (const char* bad : {"", "0", "-1G", "0.5", "4X", "G", "1GB", "nan", "inf", "1e30T"}) {
        EXPECT_THROW(parseByteAmount(bad), std::invalid_argument) << bad;
    }
    EXPECT_EQ(formatBytes(1000), "1000 bytes");
    EXPECT_EQ(formatBytes(1536), "1.5 KiB");
    EXPECT_EQ(formatBytes(4.0 * (1ull << 30)), "4.0 GiB");
}

} // namespace
