// One kernel source for the three builds, written against SimdFloat. Square roots and the division by |U|^2 use
// the hardware estimates refined by one Newton step: single-precision accuracy is all the field needs.
#include "DistanceKernel.h"

#include "Simd.h"
#include "SimdGroup.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Fieldcore {

namespace {

// Lane vectors evaluated side by side, operation by operation: one vector's dependency chain is long, so several
// independent chains interleaved keep both arithmetic ports busy.
constexpr std::size_t kInterleave = 4;
static_assert(kVectorsPerBlock % kInterleave == 0);
using Lanes = SimdGroup<kInterleave>;

// x·x + (y·y + z·z) order, the engine's convention for dot products.
inline Lanes dot(const Lanes& ax, const Lanes& ay, const Lanes& az, const Lanes& bx, const Lanes& by,
                 const Lanes& bz) {
    return mulAdd(ax, bx, mulAdd(ay, by, az * bz));
}

// Floor of the arguments of the square roots below: keeps the reciprocal square root estimate finite. It puts at
// most sqrt(kSmallestNormal) ~ 1.1e-19 into a distance, far below single-precision resolution of the field.
constexpr float kSmallestNormal = std::numeric_limits<float>::min();

// sqrt(x) - c for x >= kSmallestNormal: y = x * rsqrt(x) refined by one Newton step, sqrt(x) = y + y * e, with c
// taken off y while e is formed.
inline Lanes refinedSqrtMinus(const Lanes& x, const Lanes& c) {
    const SimdFloat half = SimdFloat::broadcast(0.5f);
    const Lanes r = reciprocalSqrtEstimate(x);
    const Lanes y = x * r;
    const Lanes e = negMulAdd(y, r * half, half);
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
        : start(s.start + block * 3 * kBlockSize), toNext(s.toNext + block * 3 * kBlockSize),
          inverseLengthSquared(s.inverseLengthSquared + block * kBlockSize),
          upAtStart(s.upAtStart + block * 3 * kBlockSize), halfHeight(s.halfSizes + block * 2 * kBlockSize + kBlockSize),
          coreHalfWidth(s.coreHalfWidth + block * kBlockSize), upChange(s.upChange + block * 3 * kBlockSize) {}
};

inline Lanes loadComponent(const float* array, std::size_t component, std::size_t first) {
    return Lanes::load(array + component * kBlockSize + first);
}

// The terms of a lane group that the point's x does not enter, so a grid row forms them once per block: y and z
// relative to the segment start, their part of (P − A)·D, and the core half width clamped at 0.
struct RowTerms {
    Lanes py, pz, dotYZ, flatCore;
};

inline RowTerms rowTermsOf(const SegmentBlock& block, std::size_t first, SimdFloat y, SimdFloat z) {
    const Lanes py = y - loadComponent(block.start, 1, first);
    const Lanes pz = z - loadComponent(block.start, 2, first);
    return {py, pz, mulAdd(py, loadComponent(block.toNext, 1, first), pz * loadComponent(block.toNext, 2, first)),
            max(Lanes::load(block.coreHalfWidth + first), SimdFloat::zero())};
}

// The lanes from `first` on. The bead is handled without normalising U: b² = (V·U)² / |U|² and, since W is V
// without its component along U, a² = |V|² − b². A lane whose U is zero (or not a number, as for a zero-length
// segment) comes out NaN, and the final min turns NaN into kFieldMax. Inlined so that the lane groups of a block
// share one register allocation.
[[gnu::always_inline]] inline void evaluateLanes(const SegmentBlock& block, float* out, std::size_t first,
                                                 SimdFloat x, const RowTerms& terms) {
    const SimdFloat zero = SimdFloat::zero();
    const Lanes px = x - loadComponent(block.start, 0, first);
    const Lanes dx = loadComponent(block.toNext, 0, first);
    const Lanes dy = loadComponent(block.toNext, 1, first);
    const Lanes dz = loadComponent(block.toNext, 2, first);
    // The engine's dot product order, x·x + (y·y + z·z), with the y and z part from the row terms.
    const Lanes s = mulAdd(px, dx, terms.dotYZ) * Lanes::load(block.inverseLengthSquared + first);
    // max(s, 0) gives its second operand for a NaN s, so t is always a number in [0, 1].
    const Lanes t = min(max(s, zero), SimdFloat::broadcast(1.0f));
    const Lanes vx = negMulAdd(t, dx, px);
    const Lanes vy = negMulAdd(t, dy, terms.py);
    const Lanes vz = negMulAdd(t, dz, terms.pz);
    const Lanes ux = mulAdd(t, loadComponent(block.upChange, 0, first), loadComponent(block.upAtStart, 0, first));
    const Lanes uy = mulAdd(t, loadComponent(block.upChange, 1, first), loadComponent(block.upAtStart, 1, first));
    const Lanes uz = mulAdd(t, loadComponent(block.upChange, 2, first), loadComponent(block.upAtStart, 2, first));
    const Lanes uu = dot(ux, uy, uz, ux, uy, uz);
    const Lanes r = reciprocalEstimate(uu);
    const Lanes vu = dot(vx, vy, vz, ux, uy, uz);
    // (V·U)² times the refined reciprocal r (2 − |U|² r), the square multiplied in while the refinement forms.
    const Lanes b2 = ((vu * vu) * r) * negMulAdd(uu, r, SimdFloat::broadcast(2.0f));
    const Lanes vv = dot(vx, vy, vz, vx, vy, vz);
    const SimdFloat smallest = SimdFloat::broadcast(kSmallestNormal);
    // a - max(min(a, F), 0) for a >= 0, the core taken off inside the root's refinement.
    const Lanes flatA = max(refinedSqrtMinus(max(vv - b2, smallest), terms.flatCore), zero);
    // The floor goes first so that a NaN b² stays NaN.
    const Lanes value =
        refinedSqrtMinus(mulAdd(flatA, flatA, max(smallest, b2)), Lanes::load(block.halfHeight + first));
    // min gives its second operand when the first is NaN.
    min(value, SimdFloat::broadcast(kFieldMax)).store(out + first);
}

// The row terms of a whole block, kept on the row loop's stack while the block meets every point of the row.
struct BlockRowTerms {
    alignas(kVectorBytes) float py[kBlockSize];
    alignas(kVectorBytes) float pz[kBlockSize];
    alignas(kVectorBytes) float dotYZ[kBlockSize];
    alignas(kVectorBytes) float flatCore[kBlockSize];

    BlockRowTerms(const SegmentBlock& block, SimdFloat y, SimdFloat z) {
        for (std::size_t first = 0; first < kBlockSize; first += Lanes::floats) {
            const RowTerms terms = rowTermsOf(block, first, y, z);
            terms.py.store(py + first);
            terms.pz.store(pz + first);
            terms.dotYZ.store(dotYZ + first);
            terms.flatCore.store(flatCore + first);
        }
    }
    RowTerms at(std::size_t first) const {
        return {Lanes::load(py + first), Lanes::load(pz + first), Lanes::load(dotYZ + first),
                Lanes::load(flatCore + first)};
    }
};

// Smallest of the first `lanes` values of a block result.
float minimumOfLanes(const float* values, std::size_t lanes) {
    float m = kFieldMax;
    for (std::size_t l = 0; l < lanes; ++l) m = std::min(m, values[l]);
    return m;
}

// Smallest of all kBlockSize values, by a vector minimum tree.
float minimumOfBlock(const float* values) {
    SimdFloat m[kVectorsPerBlock];
    for (std::size_t v = 0; v < kVectorsPerBlock; ++v) m[v] = SimdFloat::load(values + v * SimdFloat::width);
    for (std::size_t width = kVectorsPerBlock / 2; width > 0; width /= 2) {
        for (std::size_t v = 0; v < width; ++v) m[v] = min(m[v], m[v + width]);
    }
    return horizontalMin(m[0]);
}

// Lanes of block `block` that hold segments.
std::size_t usedLanes(const SegmentArrays& segments, std::uint64_t block) {
    const std::uint64_t remaining = segments.segmentCount - block * kBlockSize;
    return remaining < kBlockSize ? static_cast<std::size_t>(remaining) : kBlockSize;
}

std::uint64_t blockCount(const SegmentArrays& segments) {
    return (segments.segmentCount + kBlockSize - 1) / kBlockSize;
}

float minimumOfUsedLanes(const SegmentArrays& segments, const float* values, std::uint64_t block) {
    const std::size_t lanes = usedLanes(segments, block);
    return lanes == kBlockSize ? minimumOfBlock(values) : minimumOfLanes(values, lanes);
}

} // namespace

void evaluateSegmentBlock(const SegmentArrays& segments, float* out, float x, float y, float z, std::uint64_t block) {
    const SegmentBlock view(segments, block);
    const SimdFloat px = SimdFloat::broadcast(x);
    const SimdFloat py = SimdFloat::broadcast(y);
    const SimdFloat pz = SimdFloat::broadcast(z);
    for (std::size_t first = 0; first < kBlockSize; first += Lanes::floats) {
        evaluateLanes(view, out, first, px, rowTermsOf(view, first, py, pz));
    }
}

float evaluateField(const SegmentArrays& segments, float x, float y, float z) {
    alignas(kVectorBytes) float values[kBlockSize];
    float field = kFieldMax;
    const std::uint64_t blocks = blockCount(segments);
    for (std::uint64_t block = 0; block < blocks; ++block) {
        evaluateSegmentBlock(segments, values, x, y, z, block);
        field = std::min(field, minimumOfUsedLanes(segments, values, block));
    }
    return field;
}

void evaluateFieldRow(const SegmentArrays& segments, float* out, std::uint64_t columns, float x0, float y, float z,
                      float step) {
    alignas(kVectorBytes) float values[kBlockSize];
    std::fill_n(out, columns, kFieldMax);
    const std::uint64_t blocks = blockCount(segments);
    for (std::uint64_t block = 0; block < blocks; ++block) {
        const SegmentBlock view(segments, block);
        const BlockRowTerms terms(view, SimdFloat::broadcast(y), SimdFloat::broadcast(z));
        float x = x0;
        for (std::uint64_t c = 0; c < columns; ++c) {
            const SimdFloat px = SimdFloat::broadcast(x);
            for (std::size_t first = 0; first < kBlockSize; first += Lanes::floats) {
                evaluateLanes(view, values, first, px, terms.at(first));
            }
            out[c] = std::min(out[c], minimumOfUsedLanes(segments, values, block));
            x = x + step;
        }
    }
}

float gridRowCoordinate(float corner, std::uint64_t row, float step) {
#if defined(__FMA__)
    return std::fma(static_cast<float>(row), step, corner);
#else
    return corner + static_cast<float>(row) * step;
#endif
}

void evaluateSliceGrid(const SegmentArrays& segments, float* output, std::uint64_t columns, std::uint64_t rows,
                       double z, double d, const double* c) {
    for (std::uint64_t row = 0; row < rows; ++row) std::fill_n(output + row * columns, columns, 0.0f);
    if (rows == 0 || columns == 0) return;
    const float step = static_cast<float>(d);
    const float x0 = static_cast<float>(c[0]) - step;
    const float y0 = static_cast<float>(c[1]) - step;
    for (std::uint64_t row = 0; row < rows; ++row) {
        evaluateFieldRow(segments, output + row * columns, columns, x0, gridRowCoordinate(y0, row, step),
                         static_cast<float>(z), step);
    }
}

} // namespace Fieldcore
