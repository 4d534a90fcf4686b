// The search over blocks runs in passes of growing bound thresholds: a pass takes the blocks whose bound for
// the tile lies in [previous threshold, threshold), the nearest of them first, so the running minima are
// tight early, then the others while their bound is still below the tile's largest minimum. It ends when the
// threshold passes that largest minimum. Within a block, each lane group is evaluated only at the columns
// where its own bound lies below the column's minimum, one vector of lanes at several columns at once.
#include "BoundedReduction.h"

#include "KernelLanes.h"
#include "Simd.h"
#include "SimdGroup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace Fieldcore {

namespace {

using namespace KernelLanes;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kMarginStretch = 1.0 / (1.0 - kBoundRelativeMargin);

// Columns evaluated side by side for one lane vector, and lane vectors of one block side by side for one
// column: either way four independent chains.
constexpr std::size_t kInterleave = 4;
using Columns = SimdGroup<kInterleave>;
using BlockLanes = SimdGroup<kInterleave>;
static_assert(kVectorsPerBlock % kInterleave == 0);

float minimumOfVector(SimdFloat values, std::size_t lanes) {
    if (lanes == SimdFloat::width)
        return horizontalMin(values);
    alignas(kVectorBytes) float stored[SimdFloat::width];
    values.store(stored);
    return minimumOfLanes(stored, lanes);
}

struct Tile {
    const SegmentArrays& segments;
    const SegmentBounds& bounds;
    float* out;
    const float* xs;
    std::size_t columns;
    float y, z;
    double xLo, xHi, magnitude;

    double boundOf(const BoundBox& box) const { return lowerBound(box, xLo, xHi, y, z, magnitude); }

    double largestMinimum() const {
        float m = -kFieldMax;
        for (std::size_t c = 0; c < columns; ++c)
            m = std::max(m, out[c]);
        return m;
    }

    // Every lane of the block at every column: for blocks without a bound, and tiles off the finite range.
    void evaluateWholeBlock(std::uint64_t block) const {
        const SegmentBlock view(segments, block);
        RowTerms<BlockLanes> terms[kBlockSize / BlockLanes::floats];
        for (std::size_t i = 0; i < kBlockSize / BlockLanes::floats; ++i) {
            terms[i] = rowTermsOf<BlockLanes>(view, i * BlockLanes::floats, SimdFloat::broadcast(y),
                                              SimdFloat::broadcast(z));
        }
        alignas(kVectorBytes) float values[kBlockSize];
        for (std::size_t c = 0; c < columns; ++c) {
            const SimdFloat px = SimdFloat::broadcast(xs[c]);
            for (std::size_t i = 0; i < kBlockSize / BlockLanes::floats; ++i) {
                laneValues(view, i * BlockLanes::floats, px, terms[i]).store(values + i * BlockLanes::floats);
            }
            out[c] = std::min(out[c], minimumOfUsedLanes(segments, values, block));
        }
    }

    // The lane vector from `first` at the given columns (count of them, 1 to kInterleave).
    void evaluateGroupAt(const SegmentBlock& view, std::size_t first, std::size_t lanes,
                         const RowTerms<SimdFloat>& terms, const std::size_t* at, std::size_t count) const {
        const Columns px = Columns::each(
            [&](std::size_t k) { return SimdFloat::broadcast(xs[at[std::min(k, count - 1)]]); });
        const Columns values = laneValues(view, first, px, terms);
        for (std::size_t k = 0; k < count; ++k) {
            out[at[k]] = std::min(out[at[k]], minimumOfVector(values.v[k], lanes));
        }
    }

    // The columns where the box's bound lies below the running minimum, as bits. The bound's test in squared
    // form, branch-free over the tile: bound < out exactly when the distance is below (out + offset + m *
    // magnitude) / (1 - m).
    std::uint64_t columnsBelow(const BoundBox& box) const {
        const double gapY = std::max(std::max(box.lo[1] - y, y - box.hi[1]), 0.0);
        const double gapZ = std::max(std::max(box.lo[2] - z, z - box.hi[2]), 0.0);
        const double gapYZ = gapY * gapY + gapZ * gapZ;
        const double taken = box.offset + kBoundRelativeMargin * magnitude;
        const SimdDouble lo = SimdDouble::broadcast(box.lo[0]), hi = SimdDouble::broadcast(box.hi[0]);
        const SimdDouble zero = SimdDouble::broadcast(0.0), yz = SimdDouble::broadcast(gapYZ);
        const SimdDouble offset = SimdDouble::broadcast(taken);
        const SimdDouble stretch = SimdDouble::broadcast(kMarginStretch);
        std::uint64_t columnBits = 0;
        for (std::size_t c = 0; c < columns; c += SimdDouble::width) {
            // The last vector repeats the tile's last column in its spare lanes, which are then dropped.
            const std::size_t lanes = std::min(SimdDouble::width, columns - c);
            float x[SimdDouble::width], minimum[SimdDouble::width];
            for (std::size_t l = 0; l < SimdDouble::width; ++l) {
                x[l] = xs[c + std::min(l, lanes - 1)];
                minimum[l] = out[c + std::min(l, lanes - 1)];
            }
            const SimdDouble px = SimdDouble::widen(x);
            const SimdDouble gapX = max(max(lo - px, px - hi), zero);
            const SimdDouble radius = (SimdDouble::widen(minimum) + offset) * stretch;
            const unsigned below = lessMask(zero, radius) & lessMask(gapX * gapX + yz, radius * radius);
            columnBits |= static_cast<std::uint64_t>(below & ((1u << lanes) - 1)) << c;
        }
        return columnBits;
    }

    // Each lane vector at the columns where the bound of one of its groups lies below the running minimum.
    void evaluateBoundedBlock(std::uint64_t block) const {
        const SegmentBlock view(segments, block);
        const std::size_t used = usedLanes(segments, block);
        const double largest = largestMinimum();
        for (std::size_t first = 0; first < used; first += SimdFloat::width) {
            std::uint64_t columnBits = 0;
            for (std::size_t g = first / kGroupLanes; g < (first + SimdFloat::width) / kGroupLanes; ++g) {
                const BoundBox& box = bounds.group(block, g);
                if (!box.isEmpty() && boundOf(box) < largest)
                    columnBits |= columnsBelow(box);
            }
            if (columnBits == 0)
                continue;
            const std::size_t lanes = std::min(SimdFloat::width, used - first);
            const RowTerms<SimdFloat> terms =
                rowTermsOf<SimdFloat>(view, first, SimdFloat::broadcast(y), SimdFloat::broadcast(z));
            std::size_t at[kTileColumns];
            std::size_t count = 0;
            for (; columnBits != 0; columnBits &= columnBits - 1)
                at[count++] = static_cast<std::size_t>(std::countr_zero(columnBits));
            for (std::size_t n = 0; n < count; n += kInterleave) {
                evaluateGroupAt(view, first, lanes, terms, at + n, std::min(kInterleave, count - n));
            }
        }
    }

    void search(double firstThreshold) const {
        const std::vector<BoundedBlock>& blocks = bounds.boundedBlocks();
        double lowTau = -kInfinity;
        double tau = firstThreshold;
        while (!blocks.empty() && lowTau < largestMinimum()) {
            const double window = bounds.zWindow(tau, magnitude);
            const auto begin =
                std::lower_bound(blocks.begin(), blocks.end(), z - window,
                                 [](const BoundedBlock& b, double v) { return b.middleZ < v; });
            const auto end = std::upper_bound(begin, blocks.end(), z + window,
                                              [](double v, const BoundedBlock& b) { return v < b.middleZ; });
            auto nearest = end;
            double nearestBound = kInfinity;
            double nextBound = kInfinity;
            for (auto b = begin; b != end; ++b) {
                const double bound = boundOf(b->box);
                if (bound < lowTau)
                    continue; // taken by an earlier pass
                if (bound < tau) {
                    if (bound < nearestBound)
                        nearestBound = bound, nearest = b;
                } else {
                    nextBound = std::min(nextBound, bound);
                }
            }
            if (nearest != end) {
                evaluateBoundedBlock(nearest->block);
                const double largest = largestMinimum();
                for (auto b = begin; b != end; ++b) {
                    const double bound = boundOf(b->box);
                    if (b != nearest && bound >= lowTau && bound < tau && bound < largest) {
                        evaluateBoundedBlock(b->block);
                    }
                }
            }
            lowTau = tau;
            tau = std::max(2 * tau, 2 * nextBound);
        }
    }
};

} // namespace

void evaluateBoundedTile(const SegmentArrays& segments, const SegmentBounds& bounds, float* out,
                         const float* xs, std::size_t columns, float y, float z, float step) {
    std::fill_n(out, columns, kFieldMax);
    double xLo = kInfinity, xHi = -kInfinity;
    bool finite = std::isfinite(y) && std::isfinite(z);
    for (std::size_t c = 0; c < columns; ++c) {
        finite = finite && std::isfinite(xs[c]);
        xLo = std::min<double>(xLo, xs[c]);
        xHi = std::max<double>(xHi, xs[c]);
    }
    const double magnitude = std::max(std::abs(xLo), std::abs(xHi)) + std::abs(y) + std::abs(z);
    const Tile tile{segments, bounds, out, xs, columns, y, z, xLo, xHi, magnitude};
    if (!finite || columns == 0) {
        const std::uint64_t blocks = columns == 0 ? 0 : blockCount(segments);
        for (std::uint64_t block = 0; block < blocks; ++block)
            tile.evaluateWholeBlock(block);
        return;
    }
    for (std::uint64_t block : bounds.unboundedBlocks())
        tile.evaluateWholeBlock(block);
    const double spacing = 2.0 * std::abs(static_cast<double>(step));
    tile.search(std::isfinite(spacing) ? std::max(spacing, bounds.firstThreshold())
                                       : bounds.firstThreshold());
}

namespace {

// Neighbouring nodes lie one step apart up to the roundings of their coordinates, each within a few units in
// the last place of the larger one: the reach of a step is widened by far more than those.
constexpr double kNeighbourSlack = 1.0 / 1048576.0; // 2^-20

// Whether the field is positive at every point within one step of the tile's points along each axis.
bool positiveAroundTile(const SegmentBounds& bounds, const float* xs, std::size_t count, float y, float z,
                        float step) {
    const double reach = std::abs(static_cast<double>(step));
    const auto grown = [reach](double lo, double hi, double(&axis)[2]) {
        const double slack = kNeighbourSlack * (reach + std::max(std::abs(lo), std::abs(hi)));
        axis[0] = lo - reach - slack;
        axis[1] = hi + reach + slack;
    };
    double range[3][2];
    grown(*std::min_element(xs, xs + count), *std::max_element(xs, xs + count), range[0]);
    grown(y, y, range[1]);
    grown(z, z, range[2]);
    return bounds.positiveOver(range);
}

// The row in tiles; with `skipPositive` the tiles that positiveAroundTile clears read kFieldMax.
void evaluateRowInTiles(const SegmentArrays& segments, const SegmentBounds& bounds, float* out,
                        std::uint64_t columns, float x0, float y, float z, float step, bool skipPositive) {
    float xs[kTileColumns];
    float x = x0;
    for (std::uint64_t first = 0; first < columns; first += kTileColumns) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kTileColumns, columns - first));
        for (std::size_t c = 0; c < count; ++c) {
            xs[c] = x;
            x = x + step;
        }
        if (skipPositive && positiveAroundTile(bounds, xs, count, y, z, step)) {
            std::fill_n(out + first, count, kFieldMax);
        } else {
            evaluateBoundedTile(segments, bounds, out + first, xs, count, y, z, step);
        }
    }
}

} // namespace

void evaluateBoundedRow(const SegmentArrays& segments, const SegmentBounds& bounds, float* out,
                        std::uint64_t columns, float x0, float y, float z, float step) {
    evaluateRowInTiles(segments, bounds, out, columns, x0, y, z, step, false);
}

void evaluateMeshingRow(const SegmentArrays& segments, const SegmentBounds& bounds, float* out,
                        std::uint64_t columns, float x0, float y, float z, float step) {
    evaluateRowInTiles(segments, bounds, out, columns, x0, y, z, step, true);
}

} // namespace Fieldcore
