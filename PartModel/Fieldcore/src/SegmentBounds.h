// Lower bounds of the kernel's values, per lane group (four segments) and per block, so that the
// field reduction can skip segments that cannot lower a point's running minimum. Built once from the segment
// arrays and read-only afterwards; the bound of a box holds for the kernel's single-precision arithmetic, not
// only for the exact bead (see kBoundRelativeMargin).
#pragma once

#include "SegmentArrays.h"
#include "Simd.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Fieldcore {

// Lanes of one bounded group: four in every build, half a vector in the AVX builds. Consecutive segments
// of a coarse toolpath turn corners within a vector's eight lanes, and one box around them all would cover
// the whole corner; two boxes keep each side's segments apart.
inline constexpr std::size_t kGroupLanes = 4;
inline constexpr std::size_t kGroupsPerBlock = kBlockSize / kGroupLanes;
static_assert(SimdFloat::width % kGroupLanes == 0);

// Why the bound is conservative. In exact arithmetic, for any t in [0, 1] that the kernel picks, V = P - (A +
// tD) and |V| >= dist(P, box of A and A + D); whatever the split of |V|^2 into a^2 + b^2, sqrt(a'^2 + b^2) >=
// sqrt(a^2 + b^2) - max(F, 0), so value >= dist - (hh + max(F, 0)). The kernel rounds: the differences P - A
// and V carry an absolute error of a few roundings of |P| + |A| + |D|, and the root and reciprocal estimates,
// each refined by one Newton step, leave a relative error below 2^-21 (the estimates' 1.5 * 2^-12, squared,
// plus the step's own roundings); with the other roundings of the chain the value stays within 2^-18 of (|V|
// + |P| + |A|
// + |D| + |F| + |hh|). The margin is four times that. The kernel's floors (the smallest normal under each
// root) only raise values. Lanes whose up vector can come near zero are not bounded (a denormal |U|^2 defeats
// the reciprocal estimate), nor are lanes with a value that is not finite.
inline constexpr double kBoundRelativeMargin = 1.0 / 65536.0; // 2^-16

// A box of bead centre lines, and what its lower bound takes off the distance to it: the largest bead reach
// (half height plus the flat core) and the part of the margin that depends on the segments. Inverted
// (lo > hi) when no lane of it can lower the field.
struct BoundBox {
    double lo[3];
    double hi[3];
    double offset;

    bool isEmpty() const { return lo[0] > hi[0]; }
};

// A lower bound of every kernel value of the box's lanes at any point of the range (per axis, from
// range[axis][0] to range[axis][1]), where pointMagnitude >= |x| + |y| + |z| over its points. NaN when an
// input is not a number.
inline double lowerBound(const BoundBox& box, const double (&range)[3][2], double pointMagnitude) {
    double squared = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double below = box.lo[axis] - range[axis][1];
        const double above = range[axis][0] - box.hi[axis];
        const double gap = below > above ? below : above;
        if (gap > 0.0)
            squared += gap * gap;
    }
    const double distance = __builtin_sqrt(squared);
    return distance * (1.0 - kBoundRelativeMargin) - box.offset - kBoundRelativeMargin * pointMagnitude;
}

// The same for the points of [xLo, xHi] x {y} x {z}.
inline double lowerBound(const BoundBox& box, double xLo, double xHi, double y, double z,
                         double pointMagnitude) {
    const double range[3][2] = {{xLo, xHi}, {y, y}, {z, z}};
    return lowerBound(box, range, pointMagnitude);
}

// A block that the reduction visits by its bound, ordered by the middle of its z range.
struct BoundedBlock {
    BoundBox box;
    double middleZ;
    std::uint64_t block;
};

class SegmentBounds {
public:
    SegmentBounds() = default;
    // The bounds of `segments`' used lanes. Throws std::bad_alloc when memory is short.
    explicit SegmentBounds(const SegmentArrays& segments);

    // The box of lane group g of a block; a bound only for the blocks of boundedBlocks().
    const BoundBox& group(std::uint64_t block, std::size_t g) const {
        return groups_[block * kGroupsPerBlock + g];
    }
    // Blocks whose lanes are all bounded, by increasing middleZ; blocks of lanes that never lower the field
    // are left out.
    const std::vector<BoundedBlock>& boundedBlocks() const { return bounded_; }
    // Blocks with a lane that has no bound: every point evaluates them.
    const std::vector<std::uint64_t>& unboundedBlocks() const { return unbounded_; }
    // A bound below tau can only come from a block whose middleZ lies within zWindow(tau) of the point's z.
    double zWindow(double tau, double pointMagnitude) const;
    // True when the bounds show every kernel value, and so the field, positive at every point of the range
    // (per axis, from range[axis][0] to range[axis][1]); false when they cannot.
    bool positiveOver(const double (&range)[3][2]) const;
    // The first bound threshold of a search: the smallest positive reach, or 1.
    double firstThreshold() const { return firstThreshold_; }

private:
    std::vector<BoundBox> groups_;
    std::vector<BoundedBlock> bounded_;
    std::vector<std::uint64_t> unbounded_;
    double zReach_ = 0.0;
    double firstThreshold_ = 1.0;
};

} // namespace Fieldcore
