/*
 * Reduces the beads of all runs to a bounding box and to the smallest half width and half height.
 * Each run is walked as its full blocks, which go through vector accumulators, and then at most
 * one partial block, of which only the lanes that hold points count. The two kinds of result are
 * kept apart until the end and merged there by a last scalar minimum or maximum. Padding lanes
 * therefore never influence an answer, though they may be loaded and computed with.
 */
#include "PointExtents.h"

#include "Simd.h"
#include "StorageAoSoA.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Fieldcore {

namespace {

constexpr std::uint64_t B = kBlockSize;
constexpr std::size_t W = SimdFloat::width;
constexpr float kLargestFloat = std::numeric_limits<float>::max();

// Smallest and largest of the first `lanes` values of one lane plane, 1 <= lanes < B.
float minimumOfFirst(const float* plane, std::uint64_t lanes) {
    // An empty range would dereference the end pointer, which is why callers come here only when
    // run.count % B is not zero.
    return *std::min_element(plane, plane + lanes);
}
float maximumOfFirst(const float* plane, std::uint64_t lanes) {
    return *std::max_element(plane, plane + lanes);
}

// Holds a running box in two forms: low and high keep a separate extreme per vector lane,
// partialLow and partialHigh one scalar per component. Both start inverted, so the first point
// replaces them, and if no point is added box() returns the inverted start values.
struct BoxAccumulator {
    SimdFloat low[3] = {SimdFloat::broadcast(kLargestFloat), SimdFloat::broadcast(kLargestFloat),
                        SimdFloat::broadcast(kLargestFloat)};
    SimdFloat high[3] = {SimdFloat::broadcast(-kLargestFloat), SimdFloat::broadcast(-kLargestFloat),
                         SimdFloat::broadcast(-kLargestFloat)};
    float partialLow[3] = {kLargestFloat, kLargestFloat, kLargestFloat};
    float partialHigh[3] = {-kLargestFloat, -kLargestFloat, -kLargestFloat};

    // A full block's cube bounds go into the vector accumulators; a partial block's into lane planes, of
    // which only the first `lanes` values are reduced.
    void addFullBlock(const float* centres, const float* halfSizes) {
        for (std::size_t lane = 0; lane < B; lane += W) {
            // The larger half size equals the core half width clamped at 0 plus the half height,
            // the farthest the bead's surface gets from its centre whatever way the height axis
            // points. Half sizes (0.2, 0.1) around a centre at 1 span 0.8 to 1.2.
            const SimdFloat reach =
                max(SimdFloat::load(halfSizes + lane), SimdFloat::load(halfSizes + B + lane));
            for (std::size_t component = 0; component < 3; ++component) {
                const SimdFloat centre = SimdFloat::load(centres + component * B + lane);
                low[component] = min(low[component], centre - reach);
                high[component] = max(high[component], centre + reach);
            }
        }
    }

    void addPartialBlock(const float* centres, const float* halfSizes, std::uint64_t lanes) {
        // Bounds are computed for the whole block, since the arrays hold the padding lanes too,
        // and parked in planes so that the scalar scan can stop after `lanes` values.
        alignas(kVectorBytes) float lowPlane[3][B];
        alignas(kVectorBytes) float highPlane[3][B];
        for (std::size_t lane = 0; lane < B; lane += W) {
            const SimdFloat reach =
                max(SimdFloat::load(halfSizes + lane), SimdFloat::load(halfSizes + B + lane));
            for (std::size_t component = 0; component < 3; ++component) {
                const SimdFloat centre = SimdFloat::load(centres + component * B + lane);
                (centre - reach).store(lowPlane[component] + lane);
                (centre + reach).store(highPlane[component] + lane);
            }
        }
        for (std::size_t component = 0; component < 3; ++component) {
            partialLow[component] =
                std::min(partialLow[component], minimumOfFirst(lowPlane[component], lanes));
            partialHigh[component] =
                std::max(partialHigh[component], maximumOfFirst(highPlane[component], lanes));
        }
    }

    BoundingBox box() const {
        BoundingBox result{};
        for (std::size_t component = 0; component < 3; ++component) {
            // Collapses the lanes of the vector extreme first, then takes in the scalar one from
            // the partial blocks.
            result.min[component] = std::min(horizontalMin(low[component]), partialLow[component]);
            result.max[component] = std::max(horizontalMax(high[component]), partialHigh[component]);
        }
        return result;
    }
};

} // namespace

BoundingBox pointBoundingBox(const std::vector<RunRecord>& runs, const AlignedArray& beadCentre,
                             const AlignedArray& halfSizes) {
    BoxAccumulator accumulator;
    for (const RunRecord& run : runs) {
        // Runs start on a block boundary. With B = 8, a run at 8 with 11 points has block 1 as its
        // full block and 3 lanes of block 2 as its partial one; a run without points adds nothing.
        const std::uint64_t firstBlock = run.start / B;
        const std::uint64_t fullBlocks = run.count / B;
        for (std::uint64_t block = firstBlock; block < firstBlock + fullBlocks; ++block) {
            accumulator.addFullBlock(beadCentre.data + block * CpuLayout::blockFloats<3>,
                                     halfSizes.data + block * CpuLayout::blockFloats<2>);
        }
        if (run.count % B != 0) {
            const std::uint64_t block = firstBlock + fullBlocks;
            accumulator.addPartialBlock(beadCentre.data + block * CpuLayout::blockFloats<3>,
                                        halfSizes.data + block * CpuLayout::blockFloats<2>, run.count % B);
        }
    }
    return accumulator.box();
}

// Width and height are minimised independently, so the pair need not belong to one point: (0.3,
// 0.1) and (0.2, 0.15) give (0.2, 0.1). Without points both stay at the largest float.
std::pair<double, double> minimumPointHalfSizes(const std::vector<RunRecord>& runs,
                                                const AlignedArray& halfSizes) {
    SimdFloat width = SimdFloat::broadcast(kLargestFloat);
    SimdFloat height = SimdFloat::broadcast(kLargestFloat);
    float partialWidth = kLargestFloat;
    float partialHeight = kLargestFloat;
    for (const RunRecord& run : runs) {
        const std::uint64_t firstBlock = run.start / B;
        const std::uint64_t fullBlocks = run.count / B;
        for (std::uint64_t block = firstBlock; block < firstBlock + fullBlocks; ++block) {
            const float* sizes = halfSizes.data + block * CpuLayout::blockFloats<2>;
            for (std::size_t lane = 0; lane < B; lane += W) {
                width = min(width, SimdFloat::load(sizes + lane));
                height = min(height, SimdFloat::load(sizes + B + lane));
            }
        }
        if (run.count % B != 0) {
            const float* sizes = halfSizes.data + (firstBlock + fullBlocks) * CpuLayout::blockFloats<2>;
            // The half sizes already lie in planes, widths first and heights B floats later, so
            // the used lanes are scanned in place without a temporary.
            partialWidth = std::min(partialWidth, minimumOfFirst(sizes, run.count % B));
            partialHeight = std::min(partialHeight, minimumOfFirst(sizes + B, run.count % B));
        }
    }
    return {std::min(horizontalMin(width), partialWidth), std::min(horizontalMin(height), partialHeight)};
}

} // namespace Fieldcore
