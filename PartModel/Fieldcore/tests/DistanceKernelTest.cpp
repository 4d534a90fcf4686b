/*
 * Checks the bead distance kernel on one block of lanes, on the field at a point, which is the
 * smallest value over the segments, and on a slice of such points, then repeats the main cases
 * through a real part model. Simple beads are compared with values worked out by hand, random ones
 * with a double-precision scalar reference that reads the same segment arrays. Segments are
 * written into HandBuiltSegments first, and its view is then handed to kernel and reference alike.
 * Segments without a usable direction or up vector, and lanes past the segment count, must not
 * lower the field. The random generators have fixed seeds, so a failing point comes back on the
 * next run.
 */
#include "DistanceKernel.h"
#include "HandBuiltSegments.h"
#include "PartModelFixture.h"
#include "ScalarBeadDistance.h"
#include "Simd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using Fieldcore::evaluateField;
using Fieldcore::evaluateSegmentBlock;
using Fieldcore::evaluateSliceGrid;
using Fieldcore::kBlockSize;
using Fieldcore::kFieldMax;
using FieldcoreTest::Float3;
using FieldcoreTest::HandBuiltSegments;

// Values of order 1 from a handful of single-precision roundings and refined estimates.
constexpr float kTableTolerance = 1e-5f;
// Kernel against the double reference, relative to the size of the quantities entering (|P - A| + |D| + |F| + hh):
// each step rounds to about FLT_EPSILON of that size, the refined estimates leave a residue of the same order, and
// the split a² = |V|² - b² loses at most one rounding of |V|² in the value. Observed worst case on these beads:
// 3 FLT_EPSILON in every build; the bound leaves a margin of five.
constexpr double kRelativeTolerance = 16.0 * std::numeric_limits<float>::epsilon();
// Largest size of the quantities entering in the random scene (points within 14, beads within 10, short segments).
constexpr double kRandomSceneMagnitude = 60.0;

constexpr Float3 kUp{0, 0, 1};

// The expected value is signed: negative inside the bead, zero on its surface and positive
// outside.
struct PointCase {
    Float3 point;
    float expected;
};

// Goes through evaluateField and not the block function, so with a single bead the unused lanes of
// its block are tested too: one that counted could pull the value below the expected one.
void expectField(const HandBuiltSegments& segments, const std::vector<PointCase>& cases) {
    for (const PointCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "point (" << c.point.x << ", " << c.point.y << ", " << c.point.z << ")");
        EXPECT_NEAR(evaluateField(segments.view(), c.point.x, c.point.y, c.point.z), c.expected, kTableTolerance);
    }
}

// The bead runs along x from 0 to 10 with its centre line on the x axis, so y is the distance to
// the side and z the distance above.
HandBuiltSegments straightBead(float width, float height) {
    HandBuiltSegments segments(1);
    segments.setBead(0, {0, 0, 0}, {10, 0, 0}, kUp, kUp, width, height);
    return segments;
}

TEST(DistanceKernel, StraightBeadValueTable) {
    // Width 4 and height 2 give a flat core of half width 2 - 1 = 1, rounded with radius 1. Beside
    // the bead (5, 4, 0) reads 4 - 1 - 1 = 2, and beyond the end (13, 0, 0) reads 3 - 1 - 1 = 1.
    // The point (-1, 0, 0) is still within the core's reach and reads -1, as on the axis.
    expectField(straightBead(4, 2), {
                                        {{5, 0, 0}, -1},  // on the axis
                                        {{5, 0, 3}, 2},   // above the centre line
                                        {{5, 0, -3}, 2},  // below it
                                        {{5, 4, 0}, 2},   // beside it
                                        {{5, 2, 0}, 0},   // side tip
                                        {{5, 1, 1}, 0},   // edge of the flat top
                                        {{13, 0, 0}, 1},  // beyond the end
                                        {{-1, 0, 0}, -1}, // inside the revolved start cap
                                        {{-3, 0, 0}, 1},  // before the start cap
                                    });
}

// With the width below the height, the side tip lies at the half height 1 and not at the half
// width 0.5, so (5, 2, 0) reads 2 - 1 = 1.
TEST(DistanceKernel, NarrowBeadIsCircular) {
    // Width 1, height 2: F = -0.5, a circle of radius 1.
    expectField(straightBead(1, 2), {
                                        {{5, 0, 3}, 2},
                                        {{5, 2, 0}, 1},
                                        {{5, 0.5f, 0}, -0.5f},
                                    });
}

TEST(DistanceKernel, TurningUpVectorValueTable) {
    HandBuiltSegments segments(1);
    // The up vector is interpolated along the bead, and its length must not matter. At the middle
    // it is (0, 0.5, 0.5); a point 3 away in that direction has y = z = 3 / sqrt(2) = 2.1213 and
    // reads 3 - 1 = 2. At the end up is y, so a point 3 away along z lies to the side and reads 3
    // - 2 = 1.
    segments.setBead(0, {0, 0, 0}, {10, 0, 0}, kUp, {0, 1, 0}, 4, 2);
    expectField(segments, {
                              {{10, 0, 3}, 1},                 // lateral at the end
                              {{10, 3, 0}, 2},                 // above at the end
                              {{5, 2.1213203f, 2.1213203f}, 2}, // above at the middle
                          });
}

TEST(DistanceKernel, ScalingTheUpVectorsChangesNothing) {
    HandBuiltSegments unit(1), scaled(1);
    // setRaw takes the derived values directly: 0.01 is 1 / 10² for the direction (10, 0, 0), and
    // (0, 1, -1) is the change of the up vector from start to end. The second bead has both up
    // arguments multiplied by 3.5, which keeps the direction at every position along the bead.
    unit.setRaw(0, {0, 0, 0}, {10, 0, 0}, 0.01f, {0, 0, 1}, {0, 1, -1}, 2, 1);
    scaled.setRaw(0, {0, 0, 0}, {10, 0, 0}, 0.01f, {0, 0, 3.5f}, {0, 3.5f, -3.5f}, 2, 1);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-4, 14);
    for (int i = 0; i < 200; ++i) {
        // x runs from -4 to 14, past both ends of the bead, while the shift by 5 puts y and z
        // between -9 and 9, around the axis.
        const float x = coordinate(random), y = coordinate(random) - 5, z = coordinate(random) - 5;
        EXPECT_NEAR(evaluateField(unit.view(), x, y, z), evaluateField(scaled.view(), x, y, z), kTableTolerance);
    }
}

// Random beads as toolpaths have them: mostly horizontal segments, height axes near +z, widths around heights.
HandBuiltSegments randomBeads(std::uint64_t count, std::mt19937& random) {
    std::uniform_real_distribution<float> position(-10, 10), step(-3, 3), tilt(-0.4f, 0.4f), size(0.3f, 4);
    HandBuiltSegments segments(count);
    for (std::uint64_t k = 0; k < count; ++k) {
        // Values in braces are evaluated from left to right, which fixes the order in which the
        // coordinates are drawn.
        const Float3 from{position(random), position(random), position(random)};
        const Float3 to{from.x + step(random), from.y + step(random), from.z + 0.2f * step(random)};
        // Width and height are drawn independently from 0.3 to 4, so the core half width can have
        // either sign: width 0.3 with height 4 gives (0.3 - 4) / 2 = -1.85.
        segments.setBead(k, from, to, {tilt(random), tilt(random), 1}, {tilt(random), tilt(random), 1},
                         size(random), size(random));
    }
    return segments;
}

// Scales the permitted error with the numbers entering the kernel, since single-precision rounding
// grows with them. For a point 10 away from the start of a segment of length 3 with F = 1 and hh =
// 1 the size is 15, and the tolerance is about 2.9e-5.
double magnitudeOf(const FieldcoreTest::ScalarSegment& s, double x, double y, double z) {
    return std::hypot(x - s.a[0], y - s.a[1], z - s.a[2]) + std::hypot(s.d[0], s.d[1], s.d[2]) + std::abs(s.f) +
           s.hh;
}

TEST(DistanceKernel, MatchesDoublePrecisionReferenceOnRandomBeads) {
    std::mt19937 random(12345);
    // Two full blocks and one with 7 segments, so the loop also meets a last block that is only
    // partly filled.
    const HandBuiltSegments segments = randomBeads(2 * kBlockSize + 7, random);
    std::uniform_real_distribution<float> coordinate(-14, 14);
    // Holds a whole block even for the last, partly filled one, because the kernel writes all
    // lanes of the block it is given.
    alignas(Fieldcore::kVectorBytes) float values[kBlockSize];
    for (int i = 0; i < 300; ++i) {
        const float x = coordinate(random), y = coordinate(random), z = coordinate(random);
        for (std::uint64_t block = 0; block * kBlockSize < segments.view().segmentCount; ++block) {
            evaluateSegmentBlock(segments.view(), values, x, y, z, block);
            for (std::uint64_t lane = 0; lane < kBlockSize; ++lane) {
                const std::uint64_t k = block * kBlockSize + lane;
                if (k >= segments.view().segmentCount) break;
                const FieldcoreTest::ScalarSegment s = FieldcoreTest::scalarSegmentOf(segments.view(), k);
                const auto expected = FieldcoreTest::scalarBeadDistance(s, x, y, z);
                // The reference returns no value for a segment that has no distance. The assertion
                // leaves the test before the next line would dereference an empty optional.
                ASSERT_TRUE(expected.has_value());
                ASSERT_NEAR(values[lane], *expected, kRelativeTolerance * magnitudeOf(s, x, y, z))
                    << "segment " << k << " at (" << x << ", " << y << ", " << z << ")";
            }
        }
        const double field = FieldcoreTest::scalarField(segments.view(), x, y, z);
        // The bead that gave the minimum is not known here, so the bound uses the largest size in
        // the scene: about 60 * 1.9e-6 = 1.1e-4.
        EXPECT_NEAR(evaluateField(segments.view(), x, y, z), field, kRelativeTolerance * kRandomSceneMagnitude);
    }
}

TEST(DistanceKernel, NegativeCoreHalfWidthMatchesReference) {
    HandBuiltSegments segments(1);
    segments.setBead(0, {1, 2, 3}, {4, -1, 3.5f}, {0.1f, 0, 1}, {0, -0.2f, 1}, 0.8f, 3);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-3, 7);
    for (int i = 0; i < 300; ++i) {
        const float x = coordinate(random), y = coordinate(random), z = coordinate(random);
        const FieldcoreTest::ScalarSegment s = FieldcoreTest::scalarSegmentOf(segments.view(), 0);
        // Guards the premise of the test: width 0.8 and height 3 must give a negative core half
        // width, (0.8 - 3) / 2 = -1.1.
        ASSERT_LT(s.f, 0);
        EXPECT_NEAR(evaluateField(segments.view(), x, y, z), *FieldcoreTest::scalarBeadDistance(s, x, y, z),
                    kRelativeTolerance * magnitudeOf(s, x, y, z));
    }
}

TEST(DistanceKernel, ModelWithoutSegmentsReadsFieldMax) {
    HandBuiltSegments segments(0);
    // No segment lowers the field from its maximum, so the comparison can be exact.
    EXPECT_EQ(evaluateField(segments.view(), 1, 2, 3), kFieldMax);
}

TEST(DistanceKernel, EveryLaneIsWrittenAndZeroPaddingReadsFieldMax) {
    HandBuiltSegments segments(3);
    for (std::uint64_t k = 0; k < 3; ++k) segments.setBead(k, {0, 0, 0}, {10, 0, 0}, kUp, kUp, 4, 2);
    alignas(Fieldcore::kVectorBytes) float values[kBlockSize];
    // Comparisons with NaN fail, so a lane the kernel leaves unwritten cannot pass by accident.
    std::fill_n(values, kBlockSize, std::numeric_limits<float>::quiet_NaN());
    evaluateSegmentBlock(segments.view(), values, 5, 0, 0, 0);
    for (std::uint64_t lane = 0; lane < kBlockSize; ++lane) {
        EXPECT_NEAR(values[lane], lane < 3 ? -1.0f : kFieldMax, kTableTolerance) << "lane " << lane;
    }
}

// A bead that swallows the origin, to put into lanes that must not count.
void setSwallowingBead(HandBuiltSegments& segments, std::uint64_t k) {
    // The origin is the midpoint of this segment, which runs from x = -50 to 50, and lies on its
    // core, so the value there is minus the half height, -20. The factor 1e-4 is 1 / 100²,
    // matching the direction.
    segments.setRaw(k, {-50, 0, 0}, {100, 0, 0}, 1e-4f, kUp, {0, 0, 0}, 50, 20);
}

TEST(DistanceKernel, PaddingLanesNeverReachTheField) {
    // B + 1 segments: the second block counts with its lane 0 only.
    HandBuiltSegments segments(kBlockSize + 1);
    for (std::uint64_t k = 0; k <= kBlockSize; ++k) {
        segments.setBead(k, {static_cast<float>(k) + 5, 0, 0}, {static_cast<float>(k) + 6, 0, 0}, kUp, kUp, 4, 2);
    }
    // If one of these lanes counted, the field at the origin would drop from 3 to -20.
    for (std::uint64_t k = kBlockSize + 1; k < segments.lanes(); ++k) setSwallowingBead(segments, k);
    // The nearest counted segment is segment 0, starting 5 from the origin: its cap gives 5 - 2.
    EXPECT_NEAR(evaluateField(segments.view(), 0, 0, 0), 3, kTableTolerance);
    // Only lane 0 of the last block is near this point.
    const float lastStart = static_cast<float>(kBlockSize) + 5;
    EXPECT_NEAR(evaluateField(segments.view(), lastStart + 0.5f, 0, 0), -1, kTableTolerance);
}

TEST(DistanceKernel, EveryLaneOfAFullLastBlockCounts) {
    HandBuiltSegments segments(2 * kBlockSize);
    for (std::uint64_t k = 0; k < 2 * kBlockSize; ++k) {
        segments.setBead(k, {static_cast<float>(k) + 5, 0, 0}, {static_cast<float>(k) + 6, 0, 0}, kUp, kUp, 4, 2);
    }
    // The segment count is an exact multiple of the block size, so its remainder is 0, which must
    // mean a full last block and not an empty one. The very last lane holds the bead that decides
    // the result; dropping it would give 3 instead of -20.
    setSwallowingBead(segments, 2 * kBlockSize - 1);
    EXPECT_NEAR(evaluateField(segments.view(), 0, 0, 0), -20, kTableTolerance);
}

struct DegenerateCase {
    const char* name;
    Float3 from, to, axisFrom, axisTo;
    Float3 point;
};

TEST(DistanceKernel, DegenerateSegmentsLeaveTheFieldFinite) {
    // In the three cases the kernel would divide by a zero length, or normalize an up vector that
    // is zero everywhere or just at the point's projection. In the third, up runs from (0, 0, 1)
    // to (0, 0, -1) and vanishes at t = 0.5, which is where x = 5 projects.
    const DegenerateCase cases[] = {
        {"zero length", {3, 0, 0}, {3, 0, 0}, kUp, kUp, {3, 0, 0}},
        // A length of 8 keeps the projection exact, so the up vectors are exactly zero.
        {"axis along the segment", {0, 0, 0}, {8, 0, 0}, {1, 0, 0}, {1, 0, 0}, {4, 0, 0}},
        {"up vector through zero at mid-segment", {0, 0, 0}, {10, 0, 0}, kUp, {0, 0, -1}, {5, 0, 3}},
    };
    for (const DegenerateCase& c : cases) {
        SCOPED_TRACE(c.name);
        HandBuiltSegments alone(1);
        alone.setBead(0, c.from, c.to, c.axisFrom, c.axisTo, 4, 2);
        EXPECT_EQ(evaluateField(alone.view(), c.point.x, c.point.y, c.point.z), kFieldMax);

        // Beside a regular bead the field is that bead's value.
        HandBuiltSegments pair(2);
        pair.setBead(0, c.from, c.to, c.axisFrom, c.axisTo, 4, 2);
        pair.setBead(1, {0, 20, 0}, {10, 20, 0}, kUp, kUp, 4, 2);
        // A NaN from the degenerate lane must not spread into the minimum: this point is on the
        // second bead's axis and reads -1.
        const float regular = evaluateField(pair.view(), 5, 20, 0);
        EXPECT_NEAR(regular, -1, kTableTolerance);
        // The reference looks at segment 1 alone. For the third case the point is 20 to the side
        // and 3 above, so the value is sqrt(19² + 3²) - 1, about 18.24.
        const float expected = FieldcoreTest::scalarBeadDistance(FieldcoreTest::scalarSegmentOf(pair.view(), 1),
                                                                 c.point.x, c.point.y, c.point.z)
                                   .value();
        EXPECT_NEAR(evaluateField(pair.view(), c.point.x, c.point.y, c.point.z), expected, kTableTolerance);
    }
}

// The third degenerate bead is not discarded as a whole: only positions where the up vector
// vanishes read the maximum, and elsewhere the bead has its usual distance.
TEST(DistanceKernel, UpVectorThroughZeroCountsAwayFromTheZero) {
    HandBuiltSegments segments(1);
    segments.setBead(0, {0, 0, 0}, {10, 0, 0}, kUp, {0, 0, -1}, 4, 2);
    // At t = 0.2 the up vector is (0, 0, 0.6): above the bead by 2.
    EXPECT_NEAR(evaluateField(segments.view(), 2, 0, 3), 2, kTableTolerance);
}

TEST(DistanceKernel, SliceWithoutRowsOrColumnsWritesNothing) {
    const HandBuiltSegments segments = straightBead(4, 2);
    const double corner[2] = {5, 0};
    const std::pair<std::uint64_t, std::uint64_t> shapes[] = {{0, 0}, {0, 3}, {3, 0}};
    for (const auto& [columns, rows] : shapes) {
        // The value 7 marks untouched cells, so a single write shows up in the comparison.
        std::vector<float> output(4, 7.0f);
        evaluateSliceGrid(segments.view(), output.data(), columns, rows, 0, 0.5, corner);
        EXPECT_EQ(output, std::vector<float>(4, 7.0f)) << columns << " x " << rows;
    }
}

TEST(DistanceKernel, SliceIsRowMajorWithSpacingDFromOneStepBeforeTheCentre) {
    const HandBuiltSegments segments = straightBead(4, 2);
    const double corner[2] = {5, 0.25};
    constexpr std::uint64_t columns = 3, rows = 4;
    constexpr double d = 0.75, z = 0.5;
    // One element more than the grid needs keeps the value 7 and reveals a write past the end.
    std::vector<float> output(columns * rows + 1, 7.0f);
    evaluateSliceGrid(segments.view(), output.data(), columns, rows, z, d, corner);
    // Both values are converted to float before subtracting, giving the start (4.25, -0.5).
    // Subtracting in double could round differently and break the exact comparison of the first
    // cell below.
    const float first[2] = {static_cast<float>(corner[0]) - static_cast<float>(d),
                            static_cast<float>(corner[1]) - static_cast<float>(d)};
    for (std::uint64_t r = 0; r < rows; ++r) {
        for (std::uint64_t c = 0; c < columns; ++c) {
            const float x = first[0] + static_cast<float>(c) * static_cast<float>(d);
            const float y = first[1] + static_cast<float>(r) * static_cast<float>(d);
            EXPECT_NEAR(output[r * columns + c], evaluateField(segments.view(), x, y, z), kTableTolerance)
                << "column " << c << " row " << r;
        }
    }
    // No step has been added for the first cell, so it must match exactly; the other cells get a
    // tolerance because their coordinates may be rounded along another path.
    EXPECT_EQ(output[0], evaluateField(segments.view(), first[0], first[1], z));
    EXPECT_EQ(output.back(), 7.0f);
}

TEST(DistanceKernel, SliceOfModelWithoutSegmentsReadsFieldMax) {
    HandBuiltSegments segments(0);
    const double corner[2] = {0, 0};
    std::vector<float> output(6, 7.0f);
    evaluateSliceGrid(segments.view(), output.data(), 3, 2, 0, 1, corner);
    EXPECT_EQ(output, std::vector<float>(6, kFieldMax));
}

// Through a real part model: runs whose bead centres lie on the x axis (position z = heightOffset - height / 2).
FieldcoreTest::TestRun runThrough(std::vector<double> xs) {
    FieldcoreTest::TestRun run;
    for (double x : xs) run.points.push_back(FieldcoreTest::point(x, 0, -1));
    return run;
}

// The reference belongs to the model and must not be used after the model is gone.
IFieldcorePartModelParameters& parametersOf(IPeloUnknown& model) {
    return *Fieldcore::query<IFieldcorePartModelParameters>(model);
}

TEST(DistanceKernel, PartModelEvaluatePointGivesTheValueTable) {
    const auto model = FieldcoreTest::buildPartModel({runThrough({0, 10})});
    const PointCase cases[] = {{{5, 0, 0}, -1}, {{5, 0, 3}, 2}, {{5, 2, 0}, 0}, {{13, 0, 0}, 1}, {{-1, 0, 0}, -1}};
    for (const PointCase& c : cases) {
        EXPECT_NEAR(parametersOf(*model).evaluatePoint(c.point.x, c.point.y, c.point.z), c.expected, kTableTolerance);
    }
}

TEST(DistanceKernel, PartModelWithRepeatedPointMatchesThePathWithoutIt) {
    // The repeated point makes a zero-length segment (NaN inverse length and up vectors in the model).
    const auto repeated = FieldcoreTest::buildPartModel({runThrough({0, 5, 5, 10})});
    const auto plain = FieldcoreTest::buildPartModel({runThrough({0, 5, 10})});
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-3, 13);
    for (int i = 0; i < 100; ++i) {
        const double x = coordinate(random), y = coordinate(random) - 5, z = coordinate(random) - 5;
        const double value = parametersOf(*repeated).evaluatePoint(x, y, z);
        // Checked first because a NaN would otherwise only appear as a puzzling mismatch in the
        // next comparison.
        ASSERT_TRUE(std::isfinite(value));
        // Exact equality holds because the remaining segments are the same in both models and the
        // zero-length one takes no part in the minimum.
        EXPECT_EQ(value, parametersOf(*plain).evaluatePoint(x, y, z));
    }
    EXPECT_NEAR(parametersOf(*repeated).evaluatePoint(5, 0, 0), -1, kTableTolerance);
}

TEST(DistanceKernel, PartModelWithoutSegmentsReadsFieldMax) {
    // A single point makes no segment, so the field is at its maximum even at that point.
    const auto model = FieldcoreTest::buildPartModel({runThrough({3})});
    EXPECT_EQ(parametersOf(*model).evaluatePoint(3, 0, 0), static_cast<double>(kFieldMax));
}

TEST(DistanceKernel, PartModelEvaluateSliceStartsOneStepBeforeTheCentre) {
    const auto model = FieldcoreTest::buildPartModel({runThrough({0, 10})});
    const double centre[2] = {5, 0};
    std::vector<float> output(6, 7.0f);
    parametersOf(*model).evaluateSlice(output.data(), 3, 2, 0.0, 1.0, centre);
    EXPECT_EQ(output[0], parametersOf(*model).evaluatePoint(4, -1, 0));
    // With three columns, index 4 is row 1, column 1, one step of 1 from the start (4, -1) on both
    // axes and so the centre (5, 0).
    EXPECT_EQ(output[4], parametersOf(*model).evaluatePoint(5, 0, 0));
    // With zero columns nothing is written, so the first cell still holds the value of the earlier
    // call.
    parametersOf(*model).evaluateSlice(output.data(), 0, 2, 0.0, 1.0, centre);
    EXPECT_EQ(output[0], parametersOf(*model).evaluatePoint(4, -1, 0));
}

} // namespace
