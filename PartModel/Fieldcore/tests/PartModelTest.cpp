// Part model construction: segment counts, the gather from points to segments with zeroed padding, the
// per-point bead geometry, and construction failures that free everything and leave the storage spent.
#include "PartModelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <new>
#include <random>
#include <vector>

namespace {

using namespace FieldcoreTest;
using Fieldcore::AlignedArray;
using Fieldcore::CpuPartModel;
using Fieldcore::PointArrays;
using Fieldcore::RunRecord;
using Fieldcore::SegmentArrayBuffers;

// Single-precision results of estimate-and-refine arithmetic, compared with double-precision references.
constexpr double kRefinedFloatTolerance = 1e-5;

// Builds one straight run along x per count, with the run's own default parameters left in place.
// A count of 0 or 1 still produces a run, so callers can test how the model treats runs that have
// no segment.
std::vector<TestRun> runsOfCounts(const std::vector<std::uint64_t>& counts) {
    std::vector<TestRun> runs;
    double y = 0.0;
    for (std::uint64_t count : counts) {
        runs.push_back(TestRun{pointsAlongX(count, {0.0, y, 0.0})});
        // The step is taken for empty runs too, so the run at index i lies at y = 10 * i whatever
        // the counts are. The gather test relies on this when it looks for its fourth run at y =
        // 30.
        y += 10.0;
    }
    return runs;
}

// Point counts for the runs, with the number of real segments they must give and the size of the
// segment arrays after padding to whole blocks of B lanes.
struct CountCase {
    const char* name;
    std::vector<std::uint64_t> runs;
    std::uint64_t segments;
    std::uint64_t paddedSegments;
};

// A run of n points gives n - 1 segments, or none when n is below 2, and the sum is rounded up to
// a multiple of B. For {B, 3} that is (B - 1) + 2 = B + 1 segments, which need two blocks.
// Segments of different runs share a block: {2, 2} fills two lanes of a single one.
TEST(PartModelConstruction, SegmentCountsSkipRunsOfFewerThanTwoPoints) {
    const CountCase cases[] = {
        {"no runs", {}, 0, 0},
        {"one point", {1}, 0, 0},
        {"empty run", {0}, 0, 0},
        {"two runs of two", {2, 2}, 2, B},
        {"B + 1 points", {B + 1}, B, B},
        {"a block, then three points", {B, 3}, B + 1, 2 * B},
        {"two runs of B + 1", {B + 1, B + 1}, 2 * B, 2 * B},
        {"mixed", {0, 1, 5, 0, 2}, 5, B},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IPeloUnknown> root = buildPartModel(runsOfCounts(c.runs));
        // The reference points into the object owned by root, so root has to stay alive for the
        // whole loop body.
        CpuPartModel& model = cpuPartModel(*root);
        const SegmentArrayBuffers& segments = model.segmentArrays();
        EXPECT_EQ(segments.segmentCount, c.segments);
        EXPECT_EQ(segments.paddedSegmentCount, c.paddedSegments);
        EXPECT_EQ(model.segments().segmentCount, c.segments);
        // Capacity equal to size with no reallocation means that the segment arrays were made once
        // at their final padded size, so the segments have to be counted before the arrays are
        // allocated.
        for (const AlignedArray* array :
             {&segments.segmentStart, &segments.segmentToNext, &segments.segmentInverseLengthSquared,
              &segments.segmentUpAtStart, &segments.segmentHalfSizes, &segments.segmentCoreHalfWidth,
              &segments.segmentUpChange}) {
            EXPECT_EQ(array->capacity, static_cast<std::int64_t>(c.paddedSegments));
            EXPECT_EQ(array->size, static_cast<std::int64_t>(c.paddedSegments));
            EXPECT_EQ(array->reallocations, 0u);
        }
        // Point arrays run parallel to the stored positions, one element per stored point,
        // including points that start no segment. Only the segment arrays are compacted.
        const std::int64_t n = model.storageData().positions.size;
        EXPECT_EQ(model.pointArrays().upChange.size, n);
        EXPECT_EQ(model.pointArrays().halfSizes.capacity, n);
        EXPECT_GE(model.pool().workerCount(), 1u);
    }
}

// Compares component by component element `to` of a segment array with element `from` of its point array.
template <std::uint64_t Components>
void expectGathered(const AlignedArray& segments, std::uint64_t to, const AlignedArray& points,
                    std::uint64_t from) {
    // Both sides are copies of the same stored float, so the comparison is exact and needs no
    // tolerance.
    for (std::uint64_t component = 0; component < Components; ++component) {
        const float gathered = blockElement<Components>(segments, to, component);
        const float source = blockElement<Components>(points, from, component);
        // A NaN is unequal to itself, so EXPECT_EQ would reject a correctly copied one. The
        // inverse squared length of a zero-length segment is such a value.
        if (std::isnan(source)) {
            EXPECT_TRUE(std::isnan(gathered)) << "segment " << to;
        } else {
            EXPECT_EQ(gathered, source) << "segment " << to << " component " << component;
        }
    }
}

// Checks one lane past the last real segment. The comparison with 0.0f accepts a negative zero as
// well.
template <std::uint64_t Components> void expectZero(const AlignedArray& segments, std::uint64_t element) {
    for (std::uint64_t component = 0; component < Components; ++component) {
        EXPECT_EQ(blockElement<Components>(segments, element, component), 0.0f)
            << "padding segment " << element;
    }
}

// Walks the runs in storage order and rebuilds the segment numbering independently of the model,
// then compares the arrays against it. The first run's last point, element B, starts no segment,
// so from there on segment numbers and point elements differ and a plain copy of the point arrays
// would fail.
TEST(PartModelConstruction, SegmentsHoldTheirFirstPointsValuesAndPaddingIsZero) {
    // The counts give B + 0 + 0 + 2 + 1 + (B - 1) = 2 * B + 2 segments. That covers a run crossing
    // a block border, runs that are skipped, and a last block that is only partly filled, so there
    // is padding to check.
    std::vector<TestRun> runs = runsOfCounts({B + 1, 1, 0, 3, 2, B});
    // Height axes that turn from point to point, so that the up vectors differ at both ends of every segment.
    for (TestRun& run : runs) {
        for (std::size_t i = 0; i < run.points.size(); ++i) {
            run.points[i].heightAxis = {0.0, std::sin(0.1 * static_cast<double>(i)),
                                        std::cos(0.1 * static_cast<double>(i))};
        }
    }
    // Values that differ from the other runs show that sizes are taken from the segment's own run.
    // They give half sizes 0.5 and 1.5 and a core half width of 0.5 - 1.5 = -1, which is checked
    // at the end.
    runs[3].parameters = runParameters(1.0, 3.0, 0.25);
    std::unique_ptr<IPeloUnknown> root = buildPartModel(runs);
    const CpuPartModel& model = cpuPartModel(*root);
    const PointArrays& points = model.pointArrays();
    const SegmentArrayBuffers& segments = model.segmentArrays();

    // k numbers the segments across all runs and is deliberately not reset between them. It
    // carries on into the padding loop below.
    std::uint64_t k = 0;
    for (const RunRecord& run : model.storageData().runs) {
        // Writing l + 1 < run.count instead of l < run.count - 1 matters because the count is
        // unsigned: for an empty run the subtraction would wrap round to a huge number.
        for (std::uint64_t l = 0; l + 1 < run.count; ++l, ++k) {
            const std::uint64_t element = run.start + l;
            expectGathered<3>(segments.segmentStart, k, points.beadCentre, element);
            expectGathered<3>(segments.segmentToNext, k, points.toNext, element);
            expectGathered<1>(segments.segmentInverseLengthSquared, k, points.inverseLengthSquared, element);
            expectGathered<3>(segments.segmentUpAtStart, k, points.upAtStart, element);
            expectGathered<2>(segments.segmentHalfSizes, k, points.halfSizes, element);
            expectGathered<1>(segments.segmentCoreHalfWidth, k, points.coreHalfWidth, element);
            expectGathered<3>(segments.segmentUpChange, k, points.upChange, element);
        }
    }
    // This has to be a fatal check, since the padding loop starts at the current k. With a wrong k
    // it would test real segments for zero or miss some padding.
    ASSERT_EQ(k, segments.segmentCount);
    for (; k < segments.paddedSegmentCount; ++k) {
        expectZero<3>(segments.segmentStart, k);
        expectZero<3>(segments.segmentToNext, k);
        expectZero<1>(segments.segmentInverseLengthSquared, k);
        expectZero<3>(segments.segmentUpAtStart, k);
        expectZero<2>(segments.segmentHalfSizes, k);
        expectZero<1>(segments.segmentCoreHalfWidth, k);
        expectZero<3>(segments.segmentUpChange, k);
    }
    // The first run's last segment reaches from lane B - 1 to lane 0 of the next block (lift 1 along the
    // axis).
    const auto axis = [](double i) {
        // Height axis of point i as set above. It has no x part, which is why the dot products
        // below leave out the x term.
        return std::array<double, 3>{0.0, std::sin(0.1 * i), std::cos(0.1 * i)};
    };
    const std::array<double, 3> last = axis(static_cast<double>(B - 1)), next = axis(static_cast<double>(B));
    // Neighbouring points are 1 apart in x and both centres are lifted by 1 along their own axis,
    // so the y and z parts of the segment are just the difference of the two axes.
    const double t[3] = {1.0, next[1] - last[1], next[2] - last[2]};
    // Share of the end axis that runs along the segment. Subtracting along * t from the axis
    // leaves the part normal to the segment, which is the expected up vector at the end.
    const double along = (t[1] * next[1] + t[2] * next[2]) / (t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    for (std::uint64_t component = 0; component < 3; ++component) {
        EXPECT_NEAR(blockElement(segments.segmentToNext, B - 1, component), t[component],
                    kRefinedFloatTolerance);
        EXPECT_NEAR(blockElement(points.upAtEnd, B - 1, component), next[component] - along * t[component],
                    kRefinedFloatTolerance);
    }
    // Segment B is the first of the fourth run (the runs of one and no point give none).
    EXPECT_EQ(blockElement(segments.segmentStart, B, 1), 30.0f);
    // Height 3 halves to 1.5. Component 0 of the half sizes comes from the width, component 1 from
    // the height.
    EXPECT_EQ(blockElement<2>(segments.segmentHalfSizes, B, 1), 1.5f);
    EXPECT_EQ(blockElement<1>(segments.segmentCoreHalfWidth, B, 0), -1.0f);
}

// One segment from a point with the given height axis and run values to (1, 0, 0) further along x.
struct BeadCase {
    const char* name;
    Fieldcore::Vector3 heightAxis;
    double width, height, heightOffset;
    // Position plus (height / 2 - heightOffset) times the axis. The axis is used at its given
    // length, not normalised. The tilted case gives a lift of 0.5 - 1.0 = -0.5 along y, hence (0,
    // -0.5, 0).
    Fieldcore::Vector3 expectedCentre;
    // Equals (width - height) / 2 and is kept negative when the bead is narrower than high: for
    // width 1 and height 2 it is 0.5 - 1 = -0.5.
    double expectedCoreHalfWidth;
};

TEST(PartModelConstruction, BeadCentresHalfSizesAndCoreWidths) {
    const BeadCase cases[] = {
        {"unit axis", {0, 0, 1}, 4.0, 2.0, 0.0, {0, 0, 1}, 1.0},
        {"axis of length 2 doubles the lift", {0, 0, 2}, 4.0, 2.0, 0.0, {0, 0, 2}, 1.0},
        {"height offset lowers the centre", {0, 0, 1}, 4.0, 2.0, 0.25, {0, 0, 0.75}, 1.0},
        {"narrower than high", {0, 0, 1}, 1.0, 2.0, 0.0, {0, 0, 1}, -0.5},
        {"tilted axis", {0, 1, 0}, 3.0, 1.0, 1.0, {0, -0.5, 0}, 1.0},
    };
    for (const BeadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestRun run{{point(0, 0, 0, c.heightAxis), point(1, 0, 0, c.heightAxis)},
                    runParameters(c.width, c.height, c.heightOffset)};
        std::unique_ptr<IPeloUnknown> root = buildPartModel({run});
        const PointArrays& points = cpuPartModel(*root).pointArrays();
        // The case values are exactly representable in single precision, so the centres, sizes and
        // widths can be compared without tolerance. Only the inverse squared length goes through
        // an estimate and needs one.
        EXPECT_EQ(blockElement(points.beadCentre, 0, 0), static_cast<float>(c.expectedCentre.x));
        EXPECT_EQ(blockElement(points.beadCentre, 0, 1), static_cast<float>(c.expectedCentre.y));
        EXPECT_EQ(blockElement(points.beadCentre, 0, 2), static_cast<float>(c.expectedCentre.z));
        EXPECT_EQ(blockElement<2>(points.halfSizes, 0, 0), static_cast<float>(c.width / 2));
        EXPECT_EQ(blockElement<2>(points.halfSizes, 0, 1), static_cast<float>(c.height / 2));
        EXPECT_EQ(blockElement<1>(points.coreHalfWidth, 0, 0), static_cast<float>(c.expectedCoreHalfWidth));
        EXPECT_EQ(blockElement(points.toNext, 0, 0), 1.0f);
        EXPECT_NEAR(blockElement<1>(points.inverseLengthSquared, 0, 0), 1.0, kRefinedFloatTolerance);
        // Padding lanes carry zero bead values.
        EXPECT_EQ(blockElement<2>(points.halfSizes, 2, 0), 0.0f);
        // The run has two points, in lanes 0 and 1, so lane 2 of the same block belongs to no
        // point.
        EXPECT_EQ(blockElement(points.beadCentre, 2, 2), 0.0f);
    }
}

// The expected up vector is h - (h . t / t . t) * t for the axis h at either end. With the axis
// parallel to the segment, t = (2, 0, 0) and h = (1, 0, 0), the share is 2 / 4 = 0.5 and the
// result is 1 - 0.5 * 2 = 0, so a zero up vector is a valid outcome.
TEST(PartModelConstruction, UpVectorsAreHeightAxesWithoutTheirPartAlongTheSegment) {
    struct Case {
        const char* name;
        Fieldcore::Vector3 from, to, axisFrom, axisTo;
    };
    const Case cases[] = {
        {"axis normal to the segment", {0, 0, 0}, {3, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"axis parallel to the segment", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {"oblique", {1, 2, 3}, {2, 4, 5}, {0.3, -0.2, 0.9}, {-0.5, 0.4, 0.7}},
        {"long segment", {-100, 50, 7}, {250, -80, 9}, {0, 0.6, 0.8}, {0.1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRun run{
            {point(c.from.x, c.from.y, c.from.z, c.axisFrom), point(c.to.x, c.to.y, c.to.z, c.axisTo)},
            runParameters(2.0, 0.0, 0.0)}; // no lift: the bead centres are the positions
        std::unique_ptr<IPeloUnknown> root = buildPartModel({run});
        const PointArrays& points = cpuPartModel(*root).pointArrays();
        const double t[3] = {c.to.x - c.from.x, c.to.y - c.from.y, c.to.z - c.from.z};
        const double lengthSquared = t[0] * t[0] + t[1] * t[1] + t[2] * t[2];
        const double h0[3] = {c.axisFrom.x, c.axisFrom.y, c.axisFrom.z};
        const double h1[3] = {c.axisTo.x, c.axisTo.y, c.axisTo.z};
        const double along0 = (t[0] * h0[0] + t[1] * h0[1] + t[2] * h0[2]) / lengthSquared;
        const double along1 = (t[0] * h1[0] + t[1] * h1[1] + t[2] * h1[2]) / lengthSquared;
        const double scale = std::sqrt(lengthSquared);
        // Multiplying by the squared length turns this into a relative error, so one tolerance
        // serves short and long segments alike.
        EXPECT_NEAR(blockElement<1>(points.inverseLengthSquared, 0, 0) * lengthSquared, 1.0,
                    kRefinedFloatTolerance);
        for (std::uint64_t component = 0; component < 3; ++component) {
            const double start = h0[component] - along0 * t[component];
            const double end = h1[component] - along1 * t[component];
            // Rounding in the coordinates grows with their size, so the tolerance grows with the
            // length. The long segment (350, -130, 2) is about 373 long and is allowed about
            // 0.0037. The up vectors stay near unit size and keep the plain tolerance.
            EXPECT_NEAR(blockElement(points.toNext, 0, component), t[component],
                        kRefinedFloatTolerance * scale);
            EXPECT_NEAR(blockElement(points.upAtStart, 0, component), start, kRefinedFloatTolerance);
            EXPECT_NEAR(blockElement(points.upAtEnd, 0, component), end, kRefinedFloatTolerance);
            EXPECT_NEAR(blockElement(points.upChange, 0, component), end - start, kRefinedFloatTolerance);
        }
    }
}

// The point arrays of one element recomputed lane by lane from the stored floats, rounding where the vector
// code must: the bead centre in one fused multiply-add where the processor has it, every other step a
// separate product or sum, the dot products as x + (y + z), the inverse as the estimate r refined to r * (2 -
// s * r).
struct PointReference {
    float centre[3], toNext[3], inverseLengthSquared, upAtStart[3], upAtEnd[3], upChange[3];
};

// A fused multiply-add rounds once, while a separate product and sum round twice, so the last bit
// can differ. The branch has to match the one the vector code was built with.
float liftedCoordinate(float lift, float axis, float position) {
#if defined(__FMA__)
    return std::fma(lift, axis, position);
#else
    return position + lift * axis;
#endif
}

// The estimate's exact bits depend on the processor, so it is taken from the same vector operation
// as in the model instead of being computed as 1 / s. All lanes hold the same input, so lane 0 is
// enough.
float reciprocalEstimateOf(float s) {
    alignas(Fieldcore::kVectorBytes) float lanes[Fieldcore::SimdFloat::width];
    reciprocalEstimate(Fieldcore::SimdFloat::broadcast(s)).store(lanes);
    return lanes[0];
}

// Reads element and element + 1, so the caller must make sure that the next element exists. All
// intermediate values stay in float, because double precision would round differently from the
// model.
PointReference pointReference(const Fieldcore::StorageData& storage, std::uint64_t element) {
    // Lift and axis are read at point i itself, so the far end of a segment is lifted with its own
    // values and not with those of the start point.
    const auto centreOf = [&](std::uint64_t i, std::uint64_t c) {
        const float lift =
            0.5f * blockElement(storage.runValues, i, 1) - blockElement(storage.runValues, i, 2);
        return liftedCoordinate(lift, blockElement(storage.heightAxes, i, c),
                                blockElement(storage.positions, i, c));
    };
    PointReference r{};
    float h[3], hNext[3];
    for (std::uint64_t c = 0; c < 3; ++c) {
        r.centre[c] = centreOf(element, c);
        r.toNext[c] = centreOf(element + 1, c) - r.centre[c];
        h[c] = blockElement(storage.heightAxes, element, c);
        hNext[c] = blockElement(storage.heightAxes, element + 1, c);
    }
    const auto dot = [&](const float(&a)[3]) {
        // Floating-point addition is not associative. Regrouping this sum as (x + y) + z could
        // change the last bit and fail the exact comparison.
        return r.toNext[0] * a[0] + (r.toNext[1] * a[1] + r.toNext[2] * a[2]);
    };
    const float s = dot(r.toNext);
    const float estimate = reciprocalEstimateOf(s);
    // One Newton step, which roughly squares the relative error of the estimate. For s = 4 and an
    // estimate of 0.2499 it gives 0.2499 * (2 - 0.9996) = 0.24999996.
    r.inverseLengthSquared = estimate * (2.0f - s * estimate);
    const float alongStart = dot(h) * r.inverseLengthSquared;
    const float alongEnd = dot(hNext) * r.inverseLengthSquared;
    for (std::uint64_t c = 0; c < 3; ++c) {
        r.upAtStart[c] = h[c] - alongStart * r.toNext[c];
        r.upAtEnd[c] = hNext[c] - alongEnd * r.toNext[c];
        r.upChange[c] = r.upAtEnd[c] - r.upAtStart[c];
    }
    return r;
}

// Compares bit for bit with the scalar reference, so a reordered or differently fused step in the
// vector code shows up here even when it stays within the tolerances of the other tests.
TEST(PartModelConstruction, PointArraysRoundExactlyAsTheirStepsSay) {
    // A fixed seed repeats the same points on each run of a given build, so a failing element can
    // be found again.
    std::mt19937 random(7321);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    std::uniform_real_distribution<double> axisComponent(-1.0, 1.0);
    std::uniform_real_distribution<double> size(0.3, 4.0);
    std::vector<TestRun> runs;
    // Counts that are not multiples of B place run ends inside blocks, and the longer runs make
    // next-point reads cross from one block into the following one.
    for (std::uint64_t count : {B + 5, std::uint64_t{3}, 2 * B}) {
        TestRun run{{}, runParameters(size(random), size(random), 0.25 * size(random))};
        for (std::uint64_t i = 0; i < count; ++i) {
            run.points.push_back(
                point(coordinate(random), coordinate(random), coordinate(random),
                      {axisComponent(random), axisComponent(random), 1.0 + axisComponent(random)}));
        }
        runs.push_back(run);
    }
    std::unique_ptr<IPeloUnknown> root = buildPartModel(runs);
    const CpuPartModel& model = cpuPartModel(*root);
    const PointArrays& points = model.pointArrays();
    const std::uint64_t n = static_cast<std::uint64_t>(points.toNext.size);
    for (const RunRecord& run : model.storageData().runs) {
        // A run's last point is checked too, paired with whatever element follows it in storage.
        // The second condition leaves out only the very last element, which has no successor to
        // read.
        for (std::uint64_t element = run.start; element < run.start + run.count && element + 1 < n;
             ++element) {
            SCOPED_TRACE(element);
            const PointReference r = pointReference(model.storageData(), element);
            EXPECT_EQ(blockElement<1>(points.inverseLengthSquared, element), r.inverseLengthSquared);
            for (std::uint64_t c = 0; c < 3; ++c) {
                EXPECT_EQ(blockElement(points.beadCentre, element, c), r.centre[c]);
                EXPECT_EQ(blockElement(points.toNext, element, c), r.toNext[c]);
                EXPECT_EQ(blockElement(points.upAtStart, element, c), r.upAtStart[c]);
                EXPECT_EQ(blockElement(points.upAtEnd, element, c), r.upAtEnd[c]);
                EXPECT_EQ(blockElement(points.upChange, element, c), r.upChange[c]);
            }
        }
    }
}

// Two identical points give a difference of exactly zero. The segment is still counted rather than
// dropped, and its inverse squared length is NaN: the estimate of 1 / 0 is infinite, and the
// refinement then multiplies zero by infinity. The evaluation has to keep that NaN out of its
// result.
TEST(PartModelConstruction, EqualConsecutiveCentresGiveAZeroSegmentThatKeepsTheFieldFinite) {
    TestRun run{{point(0, 0, 0), point(0, 0, 0), point(4, 0, 0)}};
    std::unique_ptr<IPeloUnknown> root = buildPartModel({run});
    const SegmentArrayBuffers& segments = cpuPartModel(*root).segmentArrays();
    ASSERT_EQ(segments.segmentCount, 2u);
    for (std::uint64_t component = 0; component < 3; ++component) {
        EXPECT_EQ(blockElement(segments.segmentToNext, 0, component), 0.0f);
    }
    EXPECT_TRUE(std::isnan(blockElement<1>(segments.segmentInverseLengthSquared, 0)));
    auto* field = Fieldcore::query<IFieldcorePartModelParameters>(*root);
    // Samples before the run, at the repeated point, within the long segment and past its end, so
    // the zero segment is met both as the nearest one and as a distant one.
    for (double x : {-2.0, 0.0, 2.0, 6.0}) {
        EXPECT_TRUE(std::isfinite(field->evaluatePoint(x, 0.5, 1.0))) << x;
    }
    // The lifted centre line of the second segment runs from (0, 0, 1) to (4, 0, 1), and this is
    // its midpoint, 1 below the surface. Values inside a bead are negative.
    EXPECT_NEAR(field->evaluatePoint(2.0, 0.0, 1.0), -1.0,
                kRefinedFloatTolerance); // inside the second segment
}

// Eight point arrays and seven segment arrays make the 15 requests. Getting the same number for 2
// points and for 5 * B + 7 points per run shows that it does not depend on the input size.
TEST(PartModelConstruction, MakesFifteenArraysAndNoAllocationPerPoint) {
    for (std::uint64_t count : {std::uint64_t{2}, 5 * B + 7}) {
        const std::vector<TestRun> runs = runsOfCounts({count, count});
        // The storage is built before the counter exists, so its own allocations stay out of the
        // total.
        std::unique_ptr<IPeloUnknown> storage = makeCpuStorage(runs);
        // No request has the index -1, so nothing fails here and the object only counts. It has to
        // be alive while the model is built.
        AllocationFailure counting(-1);
        std::unique_ptr<IPeloUnknown> model = finalizeStorage(*storage);
        EXPECT_EQ(AllocationFailure::requests(), 15) << count;
    }
}

// Makes each of the 15 requests fail in turn, so the cleanup is tested at every stage of
// construction. The upper limit has to follow the number of arrays the model makes.
TEST(PartModelFailures, EveryFailedAllocationFreesAllAndLeavesTheStorageSpent) {
    const std::vector<TestRun> runs = runsOfCounts({B + 1, 3});
    for (std::int64_t failing = 0; failing < 15; ++failing) {
        SCOPED_TRACE(failing);
        std::unique_ptr<IPeloUnknown> storage = makeCpuStorage(runs);
        // Leaves a mark in the storage, so that the later check for empty marks has something to
        // prove.
        Fieldcore::query<IFieldcoreStorage>(*storage)->markBoundary();
        {
            // The inner scope ends the forced failure before the checks below, so the second
            // finalizeStorage call throws because the storage is spent and not because an
            // allocation was made to fail.
            AllocationFailure failure(failing);
            EXPECT_THROW(finalizeStorage(*storage), std::bad_alloc);
        }
        EXPECT_TRUE(Fieldcore::query<IFieldcoreStorage>(*storage)->isEmpty());
        const Fieldcore::StorageData& data = cpuStorage(*storage).storageData();
        EXPECT_TRUE(data.marks.empty());
        EXPECT_EQ(data.positions.data, nullptr);
        // A size of -1 sets a spent array apart from an empty one, whose size is 0.
        EXPECT_EQ(data.runValues.size, -1);
        EXPECT_THROW(finalizeStorage(*storage), std::bad_alloc);
    }
}

// Zero points is valid input, unlike a spent storage: construction succeeds, the arrays have size
// 0 and the worker pool still starts.
TEST(PartModelConstruction, EmptyStorageGivesAModelWithRunningWorkers) {
    std::unique_ptr<IPeloUnknown> root = buildPartModel({});
    CpuPartModel& model = cpuPartModel(*root);
    EXPECT_EQ(model.segmentArrays().segmentCount, 0u);
    EXPECT_EQ(model.pointArrays().beadCentre.size, 0);
    EXPECT_GE(model.pool().workerCount(), 1u);
    // With no segment to measure against, the field reports the largest float. Widening it to
    // double is exact, so equality can be tested directly.
    EXPECT_EQ(Fieldcore::query<IFieldcorePartModelParameters>(*root)->evaluatePoint(0, 0, 0),
              static_cast<double>(std::numeric_limits<float>::max()));
}

} // namespace
