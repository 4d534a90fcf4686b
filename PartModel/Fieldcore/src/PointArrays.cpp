/*
 * Derives the per-point arrays from the raw storage in two passes over whole blocks, padding lanes
 * included. The first pass turns positions, height axes and run values into half sizes, core half
 * widths and bead centres. The second subtracts neighbouring bead centres to get segment vectors
 * and strips from the height axes their component along the segment. It reads the first lane of
 * the following block, so it can begin only when the first pass has finished that block. The
 * arrays must already be allocated for as many elements as the storage holds.
 */
#include "PointArrays.h"

#include "Simd.h"
#include "StorageAoSoA.h"

#include <cstring>

namespace Fieldcore {

namespace {

constexpr std::uint64_t B = kBlockSize;
constexpr std::size_t W = SimdFloat::width;

// Half sizes, core half width and bead centre of every element of block `block`.
void precomputeBeads(const StorageData& storage, PointArrays& points, std::uint64_t block) {
    // The three planes of a run value block are width, height and height offset, in that order.
    // Values (0.4, 0.2, 0.05) give half sizes (0.2, 0.1), a core half width of 0.1 and a lift of
    // 0.05 along the height axis.
    const float* runValues = storage.runValues.data + block * CpuLayout::blockFloats<3>;
    const float* positions = storage.positions.data + block * CpuLayout::blockFloats<3>;
    const float* heightAxes = storage.heightAxes.data + block * CpuLayout::blockFloats<3>;
    float* halfSizes = points.halfSizes.data + block * CpuLayout::blockFloats<2>;
    float* coreHalfWidth = points.coreHalfWidth.data + block * CpuLayout::blockFloats<1>;
    float* beadCentre = points.beadCentre.data + block * CpuLayout::blockFloats<3>;
    const SimdFloat half = SimdFloat::broadcast(0.5f);
    for (std::size_t lane = 0; lane < B; lane += W) {
        const SimdFloat halfWidth = SimdFloat::load(runValues + lane) * half;
        const SimdFloat halfHeight = SimdFloat::load(runValues + B + lane) * half;
        halfWidth.store(halfSizes + lane);
        halfHeight.store(halfSizes + B + lane);
        (halfWidth - halfHeight).store(coreHalfWidth + lane);
        const SimdFloat lift = halfHeight - SimdFloat::load(runValues + 2 * B + lane);
        for (std::size_t component = 0; component < 3; ++component) {
            const std::size_t at = component * B + lane;
            mulAdd(lift, SimdFloat::load(heightAxes + at), SimdFloat::load(positions + at))
                .store(beadCentre + at);
        }
    }
}

// The next element's value of each lane of a float3 block: lanes shifted down by one, the last lane taking
// lane 0 of the following block (zero after the last block).
void successorBlock(const float* blocks, std::uint64_t block, std::uint64_t blockCount, float* successors) {
    const float* own = blocks + block * CpuLayout::blockFloats<3>;
    for (std::size_t component = 0; component < 3; ++component) {
        // With B = 8, lanes 0 to 6 take lanes 1 to 7 of the same component plane, and lane 7 takes
        // lane 0 of that plane one block further on. The test on the block number keeps the last
        // block from reading past the array.
        std::memcpy(successors + component * B, own + component * B + 1, (B - 1) * sizeof(float));
        successors[component * B + B - 1] =
            block + 1 < blockCount ? own[CpuLayout::blockFloats<3> + component * B] : 0.0f;
    }
}

// x + (y + z), every product and sum rounded on its own in every build: only the bead centre is fused.
SimdFloat dot(const SimdFloat (&a)[3], const SimdFloat (&b)[3]) {
    return a[0] * b[0] + (a[1] * b[1] + a[2] * b[2]);
}

// Segment vector, its inverse squared length and the up vectors at both ends for every element of block
// `block`.
void precomputeSegments(const StorageData& storage, PointArrays& points, std::uint64_t block,
                        std::uint64_t blockCount) {
    // Shifted copies on the stack let the loop below load an element and its successor at the same
    // offset, although the successor may lie in another block.
    alignas(kVectorBytes) float nextCentre[3 * B];
    alignas(kVectorBytes) float nextHeightAxis[3 * B];
    successorBlock(points.beadCentre.data, block, blockCount, nextCentre);
    successorBlock(storage.heightAxes.data, block, blockCount, nextHeightAxis);

    const float* centre = points.beadCentre.data + block * CpuLayout::blockFloats<3>;
    const float* heightAxis = storage.heightAxes.data + block * CpuLayout::blockFloats<3>;
    float* toNext = points.toNext.data + block * CpuLayout::blockFloats<3>;
    float* inverseLengthSquared = points.inverseLengthSquared.data + block * CpuLayout::blockFloats<1>;
    float* upAtStart = points.upAtStart.data + block * CpuLayout::blockFloats<3>;
    float* upAtEnd = points.upAtEnd.data + block * CpuLayout::blockFloats<3>;
    float* upChange = points.upChange.data + block * CpuLayout::blockFloats<3>;
    const SimdFloat two = SimdFloat::broadcast(2.0f);
    for (std::size_t lane = 0; lane < B; lane += W) {
        SimdFloat t[3], h[3], hNext[3];
        for (std::size_t component = 0; component < 3; ++component) {
            const std::size_t at = component * B + lane;
            t[component] = SimdFloat::load(nextCentre + at) - SimdFloat::load(centre + at);
            h[component] = SimdFloat::load(heightAxis + at);
            hNext[component] = SimdFloat::load(nextHeightAxis + at);
            t[component].store(toNext + at);
        }
        const SimdFloat lengthSquared = dot(t, t);
        const SimdFloat estimate = reciprocalEstimate(lengthSquared);
        // One Newton step sharpens the estimate: for a squared length of 4 and an estimate of 0.24
        // it gives 0.24 * (2 - 0.96) = 0.2496. A zero-length segment gets no usable inverse; the
        // kernel's final min turns such lanes into kFieldMax.
        const SimdFloat inverse = estimate * (two - lengthSquared * estimate);
        inverse.store(inverseLengthSquared + lane);
        // Projection of both height axes onto the segment. For t = (2, 0, 0) and h = (1, 1, 0) the
        // factor is 2 * 0.25 = 0.5, which leaves (0, 1, 0) as the up vector. The results are
        // perpendicular to t but not normalised; the kernel divides by their squared length
        // instead.
        const SimdFloat alongStart = dot(t, h) * inverse;
        const SimdFloat alongEnd = dot(t, hNext) * inverse;
        for (std::size_t component = 0; component < 3; ++component) {
            const std::size_t at = component * B + lane;
            const SimdFloat start = h[component] - alongStart * t[component];
            const SimdFloat end = hNext[component] - alongEnd * t[component];
            // The kernel interpolates the up vector as upAtStart + t * upChange, so the difference
            // is stored once here rather than formed for every sample.
            start.store(upAtStart + at);
            end.store(upAtEnd + at);
            (end - start).store(upChange + at);
        }
    }
}

} // namespace

PointArrays::PointArrays(std::uint64_t count)
    : beadCentre(count, kFloat3Bytes), halfSizes(count, kPairBytes), coreHalfWidth(count, kFloatBytes),
      toNext(count, kFloat3Bytes), inverseLengthSquared(count, kFloatBytes), upAtStart(count, kFloat3Bytes),
      upAtEnd(count, kFloat3Bytes), upChange(count, kFloat3Bytes) {}

void precomputePointArrays(const StorageData& storage, PointArrays& points) {
    // The storage pads its runs to whole blocks, so the division leaves no remainder. An empty
    // storage gives zero blocks and neither loop runs.
    const std::uint64_t blockCount = static_cast<std::uint64_t>(storage.positions.size) / B;
    for (std::uint64_t block = 0; block < blockCount; ++block) {
        precomputeBeads(storage, points, block);
    }
    // Kept apart from the loop above: merged into it, the last lane of each block would subtract
    // from a bead centre that has not been written yet.
    for (std::uint64_t block = 0; block < blockCount; ++block) {
        precomputeSegments(storage, points, block, blockCount);
    }
}

} // namespace Fieldcore
