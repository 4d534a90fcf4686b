// The part model's bounding box and smallest half sizes, taken over points (not segments) and never over
// padding.
#include "PartModelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using namespace FieldcoreTest;

// The largest float, widened to double, because the extents are gathered in single precision and
// the tests compare them exactly.
constexpr double kLargest = std::numeric_limits<float>::max();

IFieldcorePartModelParameters& parametersOf(IPeloUnknown& root) {
    return *Fieldcore::query<IFieldcorePartModelParameters>(root);
}

TEST(PartModelExtents, WithoutPointsTheBoxIsInvertedAndHalfSizesAreLargest) {
    // Covers a model with no runs and one with two empty runs; both must leave the extents at
    // their start values.
    for (const std::vector<TestRun>& runs :
         {std::vector<TestRun>{}, std::vector<TestRun>{TestRun{}, TestRun{}}}) {
        std::unique_ptr<IPeloUnknown> root = buildPartModel(runs);
        const Fieldcore::BoundingBox box = parametersOf(*root).getBoundingBox();
        for (int axis = 0; axis < 3; ++axis) {
            // The minimum starts at the largest value and the maximum at its negative, so the
            // first real point would replace both.
            EXPECT_EQ(box.min[axis], kLargest);
            EXPECT_EQ(box.max[axis], -kLargest);
        }
        EXPECT_EQ(parametersOf(*root).getMinimumHalfSizes(), std::make_pair(kLargest, kLargest));
    }
}

struct OnePointCase {
    const char* name;
    double width, height;
    std::array<double, 3> min, max;
    std::pair<double, double> halfSizes;
};

TEST(PartModelExtents, OnePointIsACubeOfTheLargerHalfSize) {
    // The point is (1, 2, 3) and the bead centre lies half a height above it. For "wide" the
    // centre is at z = 4 and the larger half size is 2, so z spans 2 to 6. For "high" the centre
    // is at z = 4.5 and the reach is 1.5, so z spans 3 to 6.
    const OnePointCase cases[] = {
        {"wide", 4.0, 2.0, {-1, 0, 2}, {3, 4, 6}, {2.0, 1.0}},
        {"high", 1.0, 3.0, {-0.5, 0.5, 3.0}, {2.5, 3.5, 6.0}, {0.5, 1.5}},
    };
    for (const OnePointCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IPeloUnknown> root =
            buildPartModel({TestRun{{point(1, 2, 3)}, runParameters(c.width, c.height)}});
        const Fieldcore::BoundingBox box = parametersOf(*root).getBoundingBox();
        EXPECT_EQ(box.min, c.min);
        EXPECT_EQ(box.max, c.max);
        EXPECT_EQ(parametersOf(*root).getMinimumHalfSizes(), c.halfSizes);
    }
}

TEST(PartModelExtents, SmallestHalfSizesComeFromDifferentRuns) {
    std::unique_ptr<IPeloUnknown> root = buildPartModel({TestRun{pointsAlongX(3), runParameters(4.0, 2.0)},
                                                         TestRun{pointsAlongX(2), runParameters(3.0, 5.0)}});
    // The half width 3 / 2 = 1.5 comes from the second run and the half height 2 / 2 = 1 from the
    // first: the two minima are taken separately, and no run has this pair.
    EXPECT_EQ(parametersOf(*root).getMinimumHalfSizes(), std::make_pair(1.5, 1.0));
}

// Brute force over every point of every run, from the model's own bead centres and half sizes.
Fieldcore::BoundingBox referenceBox(const Fieldcore::CpuPartModel& model,
                                    std::pair<double, double>& halfSizes) {
    Fieldcore::BoundingBox box{{kLargest, kLargest, kLargest}, {-kLargest, -kLargest, -kLargest}};
    float smallestWidth = std::numeric_limits<float>::max(), smallestHeight = smallestWidth;
    const Fieldcore::PointArrays& points = model.pointArrays();
    for (const Fieldcore::RunRecord& run : model.storageData().runs) {
        // Walks only the points a run really has, so padding after them never enters the
        // reference.
        for (std::uint64_t i = run.start; i < run.start + run.count; ++i) {
            const float width = blockElement<2>(points.halfSizes, i, 0),
                        height = blockElement<2>(points.halfSizes, i, 1);
            smallestWidth = std::min(smallestWidth, width);
            smallestHeight = std::min(smallestHeight, height);
            // The larger half size is used on all three axes, whatever the direction of the path
            // or the height axis.
            const float reach = std::max(width, height);
            for (int axis = 0; axis < 3; ++axis) {
                const float centre = blockElement(points.beadCentre, i, static_cast<std::uint64_t>(axis));
                // The difference is formed in float and widened afterwards. Forming it in double
                // could change the last bits and break the exact comparison with the model.
                box.min[axis] = std::min(box.min[axis], static_cast<double>(centre - reach));
                box.max[axis] = std::max(box.max[axis], static_cast<double>(centre + reach));
            }
        }
    }
    halfSizes = {smallestWidth, smallestHeight};
    return box;
}

TEST(PartModelExtents, FullAndPartialBlocksCountEveryPointAndNoPadding) {
    // The counts fill a block exactly, spill over into the next, leave a block one short or hold a
    // single point, and empty runs stand before and after a filled one.
    const std::vector<std::vector<std::uint64_t>> layouts = {{B},       {B + 3},   {1}, {2 * B - 1, 1, B + 1},
                                                             {0, 5, 0}, {3 * B, 2}};
    for (const std::vector<std::uint64_t>& counts : layouts) {
        SCOPED_TRACE(testing::Message() << counts.size() << " runs, the first of " << counts.front());
        std::vector<TestRun> runs;
        double width = 6.0;
        for (std::uint64_t count : counts) {
            // Far from the origin and wide of it on every axis, so padding lanes at zero would show.
            TestRun run{pointsAlongX(count, {1000.0, -500.0, 2000.0}, 0.5),
                        runParameters(width, width / 3, 0.1)};
            for (std::size_t i = 0; i < run.points.size(); ++i) {
                // Bends the path so the extremes in y and z need not lie at the first or last
                // point; y moves by at most 1 and z by at most 3.
                run.points[i].position.y += std::sin(static_cast<double>(i));
                run.points[i].position.z -= std::cos(static_cast<double>(i)) * 3.0;
            }
            runs.push_back(run);
            // Widths grow from run to run, so the first run that has points gives the smallest
            // half sizes.
            width += 1.0;
        }
        std::unique_ptr<IPeloUnknown> root = buildPartModel(runs);
        std::pair<double, double> expectedHalfSizes;
        const Fieldcore::BoundingBox expected = referenceBox(cpuPartModel(*root), expectedHalfSizes);
        const Fieldcore::BoundingBox box = parametersOf(*root).getBoundingBox();
        EXPECT_EQ(box.min, expected.min);
        EXPECT_EQ(box.max, expected.max);
        // A padding lane at zero would pull the minimum in x down to 0 or below. Real points start
        // at x = 1000 and reach at most 4 further down, so 996 is the lowest possible value.
        EXPECT_GT(box.min[0], 990.0);
        EXPECT_LT(box.max[1], -490.0);
        EXPECT_EQ(parametersOf(*root).getMinimumHalfSizes(), expectedHalfSizes);
        EXPECT_GE(expectedHalfSizes.first, 3.0); // zero padding would have pulled it to 0
    }
}

} // namespace
