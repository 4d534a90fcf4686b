#include "SegmentBounds.h"

#include "StorageAoSoA.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Fieldcore {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Slack for products that underflow on the kernel's chain.
constexpr double kAbsoluteMargin = 1e-30;
// A lane is bounded only while its up vector stays at least this far from zero, relative to its end vectors
// and absolutely, so that the kernel's |U|^2 is a normal float.
constexpr double kSmallestUpRelativeSquared = 1.0 / 1048576.0; // (2^-10)^2
constexpr double kSmallestUpSquared = 8.673617379884035e-19;   // 2^-60

enum class LaneKind { Inert, Bounded, Unbounded };

struct Lane {
    double start[3], toNext[3], upAtStart[3], upChange[3];
    double coreHalfWidth, halfHeight;

    Lane(const SegmentArrays& s, std::uint64_t k) {
        for (std::uint64_t c = 0; c < 3; ++c) {
            start[c] = s.start[CpuLayout::floatIndex<3>(k, c)];
            toNext[c] = s.toNext[CpuLayout::floatIndex<3>(k, c)];
            upAtStart[c] = s.upAtStart[CpuLayout::floatIndex<3>(k, c)];
            upChange[c] = s.upChange[CpuLayout::floatIndex<3>(k, c)];
        }
        coreHalfWidth = s.coreHalfWidth[k];
        halfHeight = s.halfSizes[CpuLayout::floatIndex<2>(k, 1)];
    }

    // A NaN in an up vector makes |U|^2 and b^2 NaN, and a zero up vector makes the reciprocal infinite and
    // its refinement NaN: either way the lane reads kFieldMax at every point.
    LaneKind kind() const {
        bool allZero = true;
        for (int c = 0; c < 3; ++c) {
            if (std::isnan(upAtStart[c]) || std::isnan(upChange[c]))
                return LaneKind::Inert;
            allZero = allZero && upAtStart[c] == 0.0 && upChange[c] == 0.0;
        }
        if (allZero)
            return LaneKind::Inert;
        for (int c = 0; c < 3; ++c) {
            if (!std::isfinite(start[c]) || !std::isfinite(toNext[c]) || !std::isfinite(upAtStart[c]) ||
                !std::isfinite(upChange[c]))
                return LaneKind::Unbounded;
        }
        if (!std::isfinite(coreHalfWidth) || !std::isfinite(halfHeight))
            return LaneKind::Unbounded;
        return smallestUpSquared() >=
                       std::max(kSmallestUpSquared, kSmallestUpRelativeSquared * endUpSquared())
                   ? LaneKind::Bounded
                   : LaneKind::Unbounded;
    }

    // min over t in [0, 1] of |upAtStart + t upChange|^2.
    double smallestUpSquared() const {
        const double q1q1 = dot(upChange, upChange);
        const double q0q1 = dot(upAtStart, upChange);
        const double t = q1q1 > 0.0 ? std::clamp(-q0q1 / q1q1, 0.0, 1.0) : 0.0;
        double u[3];
        for (int c = 0; c < 3; ++c)
            u[c] = upAtStart[c] + t * upChange[c];
        return dot(u, u);
    }
    double endUpSquared() const { return dot(upAtStart, upAtStart) + dot(upChange, upChange); }

    double reach() const { return halfHeight + std::max(coreHalfWidth, 0.0); }

    BoundBox box() const {
        BoundBox b;
        double scale = std::abs(coreHalfWidth) + std::abs(halfHeight);
        for (int c = 0; c < 3; ++c) {
            const double end = start[c] + toNext[c];
            b.lo[c] = std::min(start[c], end);
            b.hi[c] = std::max(start[c], end);
            scale += std::abs(start[c]) + std::abs(toNext[c]);
        }
        b.offset = reach() + kBoundRelativeMargin * (std::abs(reach()) + scale) + kAbsoluteMargin;
        return b;
    }

    static double dot(const double (&a)[3], const double (&b)[3]) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    }
};

BoundBox emptyBox() {
    return BoundBox{{kInfinity, kInfinity, kInfinity}, {-kInfinity, -kInfinity, -kInfinity}, -kInfinity};
}

void include(BoundBox& into, const BoundBox& box) {
    for (int c = 0; c < 3; ++c) {
        into.lo[c] = std::min(into.lo[c], box.lo[c]);
        into.hi[c] = std::max(into.hi[c], box.hi[c]);
    }
    into.offset = std::max(into.offset, box.offset);
}

} // namespace

SegmentBounds::SegmentBounds(const SegmentArrays& segments) {
    const std::uint64_t blocks = (segments.segmentCount + kBlockSize - 1) / kBlockSize;
    groups_.assign(blocks * kGroupsPerBlock, emptyBox());
    double smallestReach = kInfinity;
    for (std::uint64_t block = 0; block < blocks; ++block) {
        BoundBox blockBox = emptyBox();
        bool bounded = true;
        for (std::size_t g = 0; g < kGroupsPerBlock; ++g) {
            BoundBox& groupBox = groups_[block * kGroupsPerBlock + g];
            for (std::size_t l = 0; l < kGroupLanes; ++l) {
                const std::uint64_t k = block * kBlockSize + g * kGroupLanes + l;
                if (k >= segments.segmentCount)
                    break;
                const Lane lane(segments, k);
                const LaneKind kind = lane.kind();
                if (kind == LaneKind::Unbounded)
                    bounded = false;
                if (kind != LaneKind::Bounded)
                    continue;
                include(groupBox, lane.box());
                if (lane.reach() > 0.0)
                    smallestReach = std::min(smallestReach, lane.reach());
            }
            if (!groupBox.isEmpty())
                include(blockBox, groupBox);
        }
        if (!bounded) {
            unbounded_.push_back(block);
        } else if (!blockBox.isEmpty()) {
            bounded_.push_back({blockBox, (blockBox.lo[2] + blockBox.hi[2]) / 2, block});
        }
    }
    std::sort(bounded_.begin(), bounded_.end(),
              [](const BoundedBlock& a, const BoundedBlock& b) { return a.middleZ < b.middleZ; });
    for (const BoundedBlock& b : bounded_) {
        const double halfZ = (b.box.hi[2] - b.box.lo[2]) / 2;
        const double offset =
            b.box.offset >= 0.0 ? b.box.offset * (1 + 2 * kBoundRelativeMargin) : b.box.offset;
        zReach_ = std::max(zReach_, halfZ + offset);
    }
    if (smallestReach < kInfinity)
        firstThreshold_ = smallestReach;
}

// lowerBound >= (|middleZ - z| - halfZ)(1 - m) - offset - m * magnitude, so a bound below tau needs |middleZ
// - z| < halfZ + (offset + tau + m * magnitude) / (1 - m); the factors and the last term cover the double
// roundings.
double SegmentBounds::zWindow(double tau, double pointMagnitude) const {
    const double window =
        zReach_ + (tau + kBoundRelativeMargin * pointMagnitude) * (1 + 2 * kBoundRelativeMargin);
    return window * (1 + 1e-9) + 1e-9 * pointMagnitude;
}

// Blocks outside the z window of a positive threshold have bounds above it; those inside are tested by their
// box, and where that is not enough, by their groups' boxes: a block of a wall spans a side and a corner, and
// its box reaches into the wall's inside. A block with an unbounded lane can read anything anywhere.
bool SegmentBounds::positiveOver(const double (&range)[3][2]) const {
    if (!unbounded_.empty())
        return false;
    double magnitude = 0.0;
    for (const auto& axis : range)
        magnitude += std::max(std::abs(axis[0]), std::abs(axis[1]));
    if (!std::isfinite(magnitude))
        return false;
    const double window = zWindow(firstThreshold_, magnitude);
    const auto begin = std::lower_bound(bounded_.begin(), bounded_.end(), range[2][0] - window,
                                        [](const BoundedBlock& b, double v) { return b.middleZ < v; });
    const auto end = std::upper_bound(begin, bounded_.end(), range[2][1] + window,
                                      [](double v, const BoundedBlock& b) { return v < b.middleZ; });
    for (auto b = begin; b != end; ++b) {
        if (lowerBound(b->box, range, magnitude) > 0.0)
            continue;
        for (std::size_t g = 0; g < kGroupsPerBlock; ++g) {
            const BoundBox& box = group(b->block, g);
            if (!box.isEmpty() && !(lowerBound(box, range, magnitude) > 0.0))
                return false;
        }
    }
    return true;
}

} // namespace Fieldcore
