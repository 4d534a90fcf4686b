// The job's estimate against what extraction really gives: never below it, and not so far above that sound
// jobs get refused.
#include "JobEstimate.h"
#include "MemoryLimit.h"
#include "SampleToolpath.h"
#include "ToolpathPart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

constexpr double kMostOverestimate = 3.0; // the sample's overlapping layers give about 2.5

TEST(JobEstimate, BoundsTheMeshAndEachBandFromAbove) {
    const struct {
        const char* name;
        ToolpathText::Toolpath toolpath;
        double cellSize;
        std::uint64_t bands;
    } cases[] = {
        {"sample", MainJob::sampleToolpath(), 0.25, 3},
        {"straight bead", ToolpathText::parseToolpath("run 2 1 0\n0 0 0 0 0 1\n5 0 0 0 0 1\n"), 0.125, 4},
        {"rising thin bead", ToolpathText::parseToolpath("run 0.5 0.5 0\n0 0 0 0 0 1\n20 3 4 0 0 1\n"),
         0.0625, 8},
    };
    for (const auto& c : cases) {
        ToolpathPart part(MainJob::bestBuild(), c.toolpath);
        const MainJob::BandPlan plan = part.plan(c.cellSize, c.bands);
        std::size_t before = 0, mostInABand = 0;
        const TriangleMesh mesh =
            MainJob::extractInBands(*part.extractor, plan, [&](std::uint64_t, const TriangleMesh& soFar) {
                mostInABand = std::max(mostInABand, soFar.triangles.size() - before);
                before = soFar.triangles.size();
            });
        const MainJob::JobEstimate estimate = MainJob::estimateJob(c.toolpath, plan);
        const double triangles = static_cast<double>(mesh.triangles.size());
        EXPECT_GE(estimate.triangles, triangles) << c.name << " at " << c.cellSize;
        EXPECT_LE(estimate.triangles, kMostOverestimate * triangles) << c.name << " at " << c.cellSize;
        EXPECT_GE(estimate.bandTriangles, static_cast<double>(mostInABand)) << c.name << " at " << c.cellSize;
        EXPECT_LE(estimate.bandTriangles, estimate.triangles) << c.name;
        const double nx = 2 * std::ceil(plan.halfExtent[0] / plan.cellSize);
        const double ny = 2 * std::ceil(plan.halfExtent[1] / plan.cellSize);
        EXPECT_EQ(estimate.sliceBytes, 2 * nx * ny * sizeof(float)) << c.name;
        EXPECT_GE(estimate.peakBytes, estimate.sliceBytes + 24.0 * triangles) << c.name;
    }
}

TEST(JobEstimate, RefusesPastTheStlCountOrTheMemoryAndSuggestsACoarserCell) {
    const ToolpathText::Toolpath sample = MainJob::sampleToolpath();
    const Fieldcore::BoundingBox box{{-1.2, -1.2, -0.6}, {41.2, 21.2, 5.62}};
    const MainJob::JobEstimate fine = MainJob::estimateJob(sample, MainJob::planBands(box, 1e-3, 8));
    EXPECT_NE(MainJob::refusalOf(fine, std::nullopt).value_or("").find("binary STL"), std::string::npos);

    const MainJob::BandPlan plan = MainJob::planBands(box, 0.125, 8);
    const MainJob::JobEstimate estimate = MainJob::estimateJob(sample, plan);
    const auto justEnough = static_cast<std::uint64_t>(estimate.peakBytes) + 1;
    EXPECT_FALSE(MainJob::refusalOf(estimate, justEnough));
    EXPECT_FALSE(MainJob::refusalOf(estimate, std::nullopt));
    EXPECT_TRUE(MainJob::refusalOf(estimate, justEnough - 2));
    const std::optional<double> coarser = MainJob::fittingCellSize(sample, box, plan, justEnough - 2);
    ASSERT_TRUE(coarser);
    EXPECT_EQ(*coarser, 0.25);
    EXPECT_FALSE(MainJob::fittingCellSize(sample, box, plan, 1));
}

TEST(MemoryLimit, ByteAmountsReadAndShow) {
    const struct {
        const char* text;
        std::uint64_t bytes;
    } amounts[] = {{"1", 1},           {"100000", 100000},   {"512K", 512u << 10},
                   {"64M", 64u << 20}, {"1.5G", 3ull << 29}, {"2T", 2ull << 40}};
    for (const auto& a : amounts) {
        EXPECT_EQ(MainJob::parseByteAmount(a.text), a.bytes) << a.text;
    }
    for (const char* bad : {"", "0", "-1G", "0.5", "4X", "G", "1GB", "nan", "inf", "1e30T"}) {
        EXPECT_THROW(MainJob::parseByteAmount(bad), std::invalid_argument) << bad;
    }
    EXPECT_EQ(MainJob::formatBytes(1000), "1000 bytes");
    EXPECT_EQ(MainJob::formatBytes(1536), "1.5 KiB");
    EXPECT_EQ(MainJob::formatBytes(4.0 * (1ull << 30)), "4.0 GiB");
}

} // namespace
