// The engine's vector types. Their width comes from the build's flags: 8 floats with AVX (fused multiply-add with
// FMA), 4 floats with SSE2. Everything above this file is written once for all builds.
#pragma once

#include <cstddef>
#include <immintrin.h>

namespace Fieldcore {

#if defined(__AVX__)

// Has the same operations as the SSE2 variant below, so callers depend only on width and never on
// the register type.
struct SimdFloat {
    __m256 v;
    static constexpr std::size_t width = 8;
    static SimdFloat broadcast(float x) { return {_mm256_set1_ps(x)}; }
    static SimdFloat zero() { return {_mm256_setzero_ps()}; }
    // The address must be a multiple of 32 bytes, as for store; an unaligned one faults.
    static SimdFloat load(const float* aligned) { return {_mm256_load_ps(aligned)}; }
    void store(float* aligned) const { _mm256_store_ps(aligned, v); }
    friend SimdFloat operator+(SimdFloat a, SimdFloat b) { return {_mm256_add_ps(a.v, b.v)}; }
    friend SimdFloat operator-(SimdFloat a, SimdFloat b) { return {_mm256_sub_ps(a.v, b.v)}; }
    friend SimdFloat operator*(SimdFloat a, SimdFloat b) { return {_mm256_mul_ps(a.v, b.v)}; }
    // Where either lane is NaN, the second operand is returned, so min(value, running) keeps the
    // running minimum when value is NaN while the swapped order would let the NaN in. max follows
    // the same rule.
    friend SimdFloat min(SimdFloat a, SimdFloat b) { return {_mm256_min_ps(a.v, b.v)}; }
    friend SimdFloat max(SimdFloat a, SimdFloat b) { return {_mm256_max_ps(a.v, b.v)}; }
    // a * b + c: one rounding where the processor fuses, two otherwise.
    friend SimdFloat mulAdd(SimdFloat a, SimdFloat b, SimdFloat c) {
#if defined(__FMA__)
        // The product is not rounded before the addition, so the last bits can differ from those
        // of a build without FMA.
        return {_mm256_fmadd_ps(a.v, b.v, c.v)};
#else
        return {_mm256_add_ps(_mm256_mul_ps(a.v, b.v), c.v)};
#endif
    }
    // c - a * b
    friend SimdFloat negMulAdd(SimdFloat a, SimdFloat b, SimdFloat c) {
#if defined(__FMA__)
        return {_mm256_fnmadd_ps(a.v, b.v, c.v)};
#else
        return {_mm256_sub_ps(c.v, _mm256_mul_ps(a.v, b.v))};
#endif
    }
    // Good to about 12 bits, so a caller that needs more must refine it, for instance by a Newton
    // step. A zero lane gives infinity, which such a step turns into NaN.
    friend SimdFloat reciprocalEstimate(SimdFloat a) { return {_mm256_rcp_ps(a.v)}; }
    // Equally coarse; zero gives infinity and a negative lane gives NaN.
    friend SimdFloat reciprocalSqrtEstimate(SimdFloat a) { return {_mm256_rsqrt_ps(a.v)}; }
    // Folds 8 lanes to 4, 2 and 1. For {5, 3, 8, 1, 7, 2, 6, 4} the halves give {5, 2, 6, 1},
    // folding the upper pair down leaves 5 and 1 in the low lanes, and the last step returns 1. A
    // NaN's effect depends on its lane: in lane 0 it is dropped at once, in lane 7 it is the
    // second operand at each step and reaches the result.
    friend float horizontalMin(SimdFloat a) {
        __m128 m = _mm_min_ps(_mm256_castps256_ps128(a.v), _mm256_extractf128_ps(a.v, 1));
        m = _mm_min_ps(m, _mm_movehl_ps(m, m));
        m = _mm_min_ss(m, _mm_shuffle_ps(m, m, 1));
        return _mm_cvtss_f32(m);
    }
    // Same folding order as horizontalMin, and so the same dependence on where a NaN sits.
    friend float horizontalMax(SimdFloat a) {
        __m128 m = _mm_max_ps(_mm256_castps256_ps128(a.v), _mm256_extractf128_ps(a.v, 1));
        m = _mm_max_ps(m, _mm_movehl_ps(m, m));
        m = _mm_max_ss(m, _mm_shuffle_ps(m, m, 1));
        return _mm_cvtss_f32(m);
    }
};

// Doubles, for tests that must not round like the field: 4 lanes with AVX.
struct SimdDouble {
    // Holds half as many lanes as SimdFloat, so covering one float vector takes two of these.
    __m256d v;
    static constexpr std::size_t width = 4;
    static SimdDouble broadcast(double x) { return {_mm256_set1_pd(x)}; }
    // `width` floats from any address, widened.
    static SimdDouble widen(const float* p) { return {_mm256_cvtps_pd(_mm_loadu_ps(p))}; }
    friend SimdDouble operator+(SimdDouble a, SimdDouble b) { return {_mm256_add_pd(a.v, b.v)}; }
    friend SimdDouble operator-(SimdDouble a, SimdDouble b) { return {_mm256_sub_pd(a.v, b.v)}; }
    friend SimdDouble operator*(SimdDouble a, SimdDouble b) { return {_mm256_mul_pd(a.v, b.v)}; }
    friend SimdDouble max(SimdDouble a, SimdDouble b) { return {_mm256_max_pd(a.v, b.v)}; }
    // Bit l set where lane l of a is below lane l of b.
    friend unsigned lessMask(SimdDouble a, SimdDouble b) {
        // The comparison is ordered, so a NaN on either side leaves its bit clear. For a = {1, 5,
        // 2, 9} against 3 in all lanes, lanes 0 and 2 are below and the mask is 5.
        return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)));
    }
};

// The alignment that SimdFloat's load and store need, equal to width * sizeof(float); it must
// change together with the register type.
inline constexpr std::size_t kVectorBytes = 32;

#else

// Chosen when the build has no AVX. The halved width also halves kBlockSize, so block-laid data is
// arranged differently from an AVX build.
struct SimdFloat {
    __m128 v;
    static constexpr std::size_t width = 4;
    static SimdFloat broadcast(float x) { return {_mm_set1_ps(x)}; }
    static SimdFloat zero() { return {_mm_setzero_ps()}; }
    // Needs a multiple of 16 bytes here, as does store.
    static SimdFloat load(const float* aligned) { return {_mm_load_ps(aligned)}; }
    void store(float* aligned) const { _mm_store_ps(aligned, v); }
    friend SimdFloat operator+(SimdFloat a, SimdFloat b) { return {_mm_add_ps(a.v, b.v)}; }
    friend SimdFloat operator-(SimdFloat a, SimdFloat b) { return {_mm_sub_ps(a.v, b.v)}; }
    friend SimdFloat operator*(SimdFloat a, SimdFloat b) { return {_mm_mul_ps(a.v, b.v)}; }
    // Keeps the AVX variant's NaN rule, second operand wins, so operand order means the same in
    // both builds.
    friend SimdFloat min(SimdFloat a, SimdFloat b) { return {_mm_min_ps(a.v, b.v)}; }
    friend SimdFloat max(SimdFloat a, SimdFloat b) { return {_mm_max_ps(a.v, b.v)}; }
    // Rounds twice, after the product and after the sum.
    friend SimdFloat mulAdd(SimdFloat a, SimdFloat b, SimdFloat c) { return {_mm_add_ps(_mm_mul_ps(a.v, b.v), c.v)}; }
    friend SimdFloat negMulAdd(SimdFloat a, SimdFloat b, SimdFloat c) {
        return {_mm_sub_ps(c.v, _mm_mul_ps(a.v, b.v))};
    }
    friend SimdFloat reciprocalEstimate(SimdFloat a) { return {_mm_rcp_ps(a.v)}; }
    friend SimdFloat reciprocalSqrtEstimate(SimdFloat a) { return {_mm_rsqrt_ps(a.v)}; }
    // Two folds are enough for 4 lanes: {5, 3, 8, 1} becomes 5 and 1 in the low lanes, then 1.
    friend float horizontalMin(SimdFloat a) {
        __m128 m = _mm_min_ps(a.v, _mm_movehl_ps(a.v, a.v));
        m = _mm_min_ss(m, _mm_shuffle_ps(m, m, 1));
        return _mm_cvtss_f32(m);
    }
    friend float horizontalMax(SimdFloat a) {
        __m128 m = _mm_max_ps(a.v, _mm_movehl_ps(a.v, a.v));
        m = _mm_max_ss(m, _mm_shuffle_ps(m, m, 1));
        return _mm_cvtss_f32(m);
    }
};

// Doubles, for tests that must not round like the field: 2 lanes with SSE2.
struct SimdDouble {
    __m128d v;
    static constexpr std::size_t width = 2;
    static SimdDouble broadcast(double x) { return {_mm_set1_pd(x)}; }
    static SimdDouble widen(const float* p) {
        // Reads exactly 8 bytes, the two floats that are widened, so it can end at the last float
        // of an array; a full 4-float load would read past it. The cast only changes the type, not
        // the bits.
        return {_mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))))};
    }
    friend SimdDouble operator+(SimdDouble a, SimdDouble b) { return {_mm_add_pd(a.v, b.v)}; }
    friend SimdDouble operator-(SimdDouble a, SimdDouble b) { return {_mm_sub_pd(a.v, b.v)}; }
    friend SimdDouble operator*(SimdDouble a, SimdDouble b) { return {_mm_mul_pd(a.v, b.v)}; }
    friend SimdDouble max(SimdDouble a, SimdDouble b) { return {_mm_max_pd(a.v, b.v)}; }
    friend unsigned lessMask(SimdDouble a, SimdDouble b) {
        // A NaN lane compares false here too; with two lanes the mask runs from 0 to 3.
        return static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(a.v, b.v)));
    }
};

// Again width * sizeof(float), now 4 * 4.
inline constexpr std::size_t kVectorBytes = 16;

#endif

// Elements per block: the vector width times 8 (64 in the AVX builds, 32 in SSE2).
inline constexpr std::size_t kBlockSize = SimdFloat::width * 8;
// Vectors per block component.
inline constexpr std::size_t kVectorsPerBlock = kBlockSize / SimdFloat::width;

} // namespace Fieldcore
