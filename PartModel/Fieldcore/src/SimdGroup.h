// N independent SimdFloat vectors handled as one: every operation is applied to all N before the next operation
// starts, so code written once against this type interleaves N dependency chains instruction by instruction.
// Loads and stores take N consecutive vectors. A plain SimdFloat operand (a broadcast point coordinate or constant)
// stands for the same vector in all N, held once.
#pragma once

#include "Simd.h"

#include <cstddef>
#include <algorithm>
#include <type_traits>
#include <utility>

namespace Fieldcore {

template <std::size_t N> struct SimdGroup {
    SimdFloat v[N];

    static constexpr std::size_t floats = N * SimdFloat::width;

    template <class Op> static SimdGroup each(Op op) {
        SimdGroup r;
        [&]<std::size_t... k>(std::index_sequence<k...>) { ((r.v[k] = op(k)), ...); }(std::make_index_sequence<N>{});
        return r;
    }

    static SimdGroup load(const float* aligned) {
        return each([&](std::size_t k) { return SimdFloat::load(aligned + k * SimdFloat::width); });
    }
    void store(float* aligned) const {
        [&]<std::size_t... k>(std::index_sequence<k...>) {
            (v[k].store(aligned + k * SimdFloat::width), ...);
        }(std::make_index_sequence<N>{});
    }
};

template <class T> struct IsSimdGroup : std::false_type {};
template <std::size_t N> struct IsSimdGroup<SimdGroup<N>> : std::true_type {};

template <class T> struct SimdGroupSize : std::integral_constant<std::size_t, 0> {};
template <std::size_t N> struct SimdGroupSize<SimdGroup<N>> : std::integral_constant<std::size_t, N> {};

// The group size of an operation: that of its group operands (all of one size).
template <class... T>
inline constexpr std::size_t kGroupSizeOf = std::max({SimdGroupSize<std::remove_cvref_t<T>>::value...});

template <class... T>
concept GroupOperation = (IsSimdGroup<std::remove_cvref_t<T>>::value || ...) &&
                         ((IsSimdGroup<std::remove_cvref_t<T>>::value ||
                           std::is_same_v<std::remove_cvref_t<T>, SimdFloat>) && ...);

template <std::size_t N> inline const SimdFloat& laneOf(const SimdGroup<N>& g, std::size_t k) { return g.v[k]; }
inline const SimdFloat& laneOf(const SimdFloat& s, std::size_t) { return s; }

template <class A, class B> requires GroupOperation<A, B> auto operator+(const A& a, const B& b) {
    return SimdGroup<kGroupSizeOf<A, B>>::each([&](std::size_t k) { return laneOf(a, k) + laneOf(b, k); });
}
template <class A, class B> requires GroupOperation<A, B> auto operator-(const A& a, const B& b) {
    return SimdGroup<kGroupSizeOf<A, B>>::each([&](std::size_t k) { return laneOf(a, k) - laneOf(b, k); });
}
template <class A, class B> requires GroupOperation<A, B> auto operator*(const A& a, const B& b) {
    return SimdGroup<kGroupSizeOf<A, B>>::each([&](std::size_t k) { return laneOf(a, k) * laneOf(b, k); });
}
// Operand order matters for NaN: as with SimdFloat, a NaN in either operand gives the second operand.
template <class A, class B> requires GroupOperation<A, B> auto min(const A& a, const B& b) {
    return SimdGroup<kGroupSizeOf<A, B>>::each([&](std::size_t k) { return min(laneOf(a, k), laneOf(b, k)); });
}
template <class A, class B> requires GroupOperation<A, B> auto max(const A& a, const B& b) {
    return SimdGroup<kGroupSizeOf<A, B>>::each([&](std::size_t k) { return max(laneOf(a, k), laneOf(b, k)); });
}
template <class A, class B, class C> requires GroupOperation<A, B, C> auto mulAdd(const A& a, const B& b, const C& c) {
    return SimdGroup<kGroupSizeOf<A, B, C>>::each(
        [&](std::size_t k) { return mulAdd(laneOf(a, k), laneOf(b, k), laneOf(c, k)); });
}
template <class A, class B, class C>
requires GroupOperation<A, B, C> auto negMulAdd(const A& a, const B& b, const C& c) {
    return SimdGroup<kGroupSizeOf<A, B, C>>::each(
        [&](std::size_t k) { return negMulAdd(laneOf(a, k), laneOf(b, k), laneOf(c, k)); });
}
template <std::size_t N> SimdGroup<N> reciprocalEstimate(const SimdGroup<N>& a) {
    return SimdGroup<N>::each([&](std::size_t k) { return reciprocalEstimate(a.v[k]); });
}
template <std::size_t N> SimdGroup<N> reciprocalSqrtEstimate(const SimdGroup<N>& a) {
    return SimdGroup<N>::each([&](std::size_t k) { return reciprocalSqrtEstimate(a.v[k]); });
}

} // namespace Fieldcore
