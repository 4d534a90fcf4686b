// The kernel's arithmetic for a set of lanes, written once for two shapes: several lane vectors of one block
// at one point (SimdGroup segments, SimdFloat x), or one lane vector at several points of a row (SimdFloat
// segments, SimdGroup x). Either way every lane goes through the same operations in the same order, so a
// lane's value does not depend on the shape it was computed in. Internal to the engine's sources.
#pragma once

#include "DistanceKernel.h"
#include "SegmentArrays.h"
#include "Simd.h"
#include "SimdGroup.h"
#include "StorageAoSoA.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace Fieldcore::KernelLanes {

// x·x + (y·y + z·z) order, the engine's convention for dot products.
template <class A, class B, class C, class D, class E, class F>
inline auto dot(const A& ax, const B& ay, const C& az, const D& bx, const E& by, const F& bz) {
    return mulAdd(ax, bx, mulAdd(ay, by, az * bz));
}

// Floor of the arguments of the square roots below: keeps the reciprocal square root estimate finite. It puts
// at most sqrt(kSmallestNormal) ~ 1.1e-19 into a distance, far below single-precision resolution of the
// field.
inline constexpr float kSmallestNormal = std::numeric_limits<float>::min();

// sqrt(x) - c for x >= kSmallestNormal: y = x * rsqrt(x) refined by one Newton step, sqrt(x) = y + y * e,
// with c taken off y while e is formed.
template <class X, class C> inline auto refinedSqrtMinus(const X& x, const C& c) {
    const SimdFloat half = SimdFloat::broadcast(0.5f);
    const X r = reciprocalSqrtEstimate(x);
    const X y = x * r;
    const X e = negMulAdd(y, r * half, half);
    return mulAdd(y, e, y - c);
}

// Pointers to one block of the segment arrays; component c of a float3 array starts c * kBlockSize floats in.
struct SegmentBlock {
    const float* start;
    const float* toNext;
    const float* inverseLengthSquared;
    const float* upAtStart;
    const float* halfHeight;
    const float* coreHalfWidth;
    const float* upChange;

    SegmentBlock(const SegmentArrays& s, std::uint64_t block)
        : start(s.start + block * CpuLayout::blockFloats<3>),
          toNext(s.toNext + block * CpuLayout::blockFloats<3>),
          inverseLengthSquared(s.inverseLengthSquared + block * CpuLayout::blockFloats<1>),
          upAtStart(s.upAtStart + block * CpuLayout::blockFloats<3>),
          halfHeight(s.halfSizes + block * CpuLayout::blockFloats<2> + CpuLayout::blockFloats<1>),
          coreHalfWidth(s.coreHalfWidth + block * CpuLayout::blockFloats<1>),
          upChange(s.upChange + block * CpuLayout::blockFloats<3>) {}
};

template <class S> inline S loadComponent(const float* array, std::size_t component, std::size_t first) {
    return S::load(array + component * kBlockSize + first);
}

// The terms of a set of lanes that the point's x does not enter, so a grid row forms them once per block: y
// and z relative to the segment start, their part of (P − A)·D, and the core half width clamped at 0.
template <class S> struct RowTerms { S py, pz, dotYZ, flatCore; };

template <class S>
inline RowTerms<S> rowTermsOf(const SegmentBlock& block, std::size_t first, SimdFloat y, SimdFloat z) {
    const S py = y - loadComponent<S>(block.start, 1, first);
    const S pz = z - loadComponent<S>(block.start, 2, first);
    return {
        py, pz,
        mulAdd(py, loadComponent<S>(block.toNext, 1, first), pz * loadComponent<S>(block.toNext, 2, first)),
        max(S::load(block.coreHalfWidth + first), SimdFloat::zero())};
}

// The values of the lanes from `first` on at x (the row terms give y and z). The bead is handled without
// normalising U: b² = (V·U)² / |U|² and, since W is V without its component along U, a² = |V|² − b². A lane
// whose U is zero (or not a number, as for a zero-length segment) comes out NaN, and the final min turns NaN
// into kFieldMax. No value is NaN or −0, so a minimum over lanes does not depend on the order it is taken in.
// Inlined so that the lane vectors share one register allocation.
template <class S, class X>
[[gnu::always_inline]] inline auto laneValues(const SegmentBlock& block, std::size_t first, const X& x,
                                              const RowTerms<S>& terms) {
    const SimdFloat zero = SimdFloat::zero();
    const auto px = x - loadComponent<S>(block.start, 0, first);
    const S dx = loadComponent<S>(block.toNext, 0, first);
    const S dy = loadComponent<S>(block.toNext, 1, first);
    const S dz = loadComponent<S>(block.toNext, 2, first);
    // The engine's dot product order, x·x + (y·y + z·z), with the y and z part from the row terms.
    const auto s = mulAdd(px, dx, terms.dotYZ) * S::load(block.inverseLengthSquared + first);
    // max(s, 0) gives its second operand for a NaN s, so t is always a number in [0, 1].
    const auto t = min(max(s, zero), SimdFloat::broadcast(1.0f));
    const auto vx = negMulAdd(t, dx, px);
    const auto vy = negMulAdd(t, dy, terms.py);
    const auto vz = negMulAdd(t, dz, terms.pz);
    const auto ux =
        mulAdd(t, loadComponent<S>(block.upChange, 0, first), loadComponent<S>(block.upAtStart, 0, first));
    const auto uy =
        mulAdd(t, loadComponent<S>(block.upChange, 1, first), loadComponent<S>(block.upAtStart, 1, first));
    const auto uz =
        mulAdd(t, loadComponent<S>(block.upChange, 2, first), loadComponent<S>(block.upAtStart, 2, first));
    const auto uu = dot(ux, uy, uz, ux, uy, uz);
    const auto r = reciprocalEstimate(uu);
    const auto vu = dot(vx, vy, vz, ux, uy, uz);
    // (V·U)² times the refined reciprocal r (2 − |U|² r), the square multiplied in while the refinement
    // forms.
    const auto b2 = ((vu * vu) * r) * negMulAdd(uu, r, SimdFloat::broadcast(2.0f));
    const auto vv = dot(vx, vy, vz, vx, vy, vz);
    const SimdFloat smallest = SimdFloat::broadcast(kSmallestNormal);
    // a - max(min(a, F), 0) for a >= 0, the core taken off inside the root's refinement.
    const auto flatA = max(refinedSqrtMinus(max(vv - b2, smallest), terms.flatCore), zero);
    // The floor goes first so that a NaN b² stays NaN.
    const auto value =
        refinedSqrtMinus(mulAdd(flatA, flatA, max(smallest, b2)), S::load(block.halfHeight + first));
    // min gives its second operand when the first is NaN.
    return min(value, SimdFloat::broadcast(kFieldMax));
}

// Lanes of block `block` that hold segments.
inline std::size_t usedLanes(const SegmentArrays& segments, std::uint64_t block) {
    const std::uint64_t remaining = segments.segmentCount - block * kBlockSize;
    return remaining < kBlockSize ? static_cast<std::size_t>(remaining) : kBlockSize;
}

inline std::uint64_t blockCount(const SegmentArrays& segments) {
    return (segments.segmentCount + kBlockSize - 1) / kBlockSize;
}

// Smallest of the first `lanes` values of a block result.
inline float minimumOfLanes(const float* values, std::size_t lanes) {
    float m = kFieldMax;
    for (std::size_t l = 0; l < lanes; ++l)
        m = std::min(m, values[l]);
    return m;
}

// Smallest of all kBlockSize values, by a vector minimum tree.
inline float minimumOfBlock(const float* values) {
    SimdFloat m[kVectorsPerBlock];
    for (std::size_t v = 0; v < kVectorsPerBlock; ++v)
        m[v] = SimdFloat::load(values + v * SimdFloat::width);
    for (std::size_t width = kVectorsPerBlock / 2; width > 0; width /= 2) {
        for (std::size_t v = 0; v < width; ++v)
            m[v] = min(m[v], m[v + width]);
    }
    return horizontalMin(m[0]);
}

inline float minimumOfUsedLanes(const SegmentArrays& segments, const float* values, std::uint64_t block) {
    const std::size_t lanes = usedLanes(segments, block);
    return lanes == kBlockSize ? minimumOfBlock(values) : minimumOfLanes(values, lanes);
}

} // namespace Fieldcore::KernelLanes
