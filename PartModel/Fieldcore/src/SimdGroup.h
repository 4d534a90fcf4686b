// N independent SimdFloat vectors handled as one: every operation is applied to all N before the next operation
// starts, so code written once against this type interleaves N dependency chains instruction by instruction.
// Loads and stores take N consecutive vectors.
#pragma once

#include "Simd.h"

#include <cstddef>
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

    static SimdGroup broadcast(float x) {
        return each([&](std::size_t) { return SimdFloat::broadcast(x); });
    }
    static SimdGroup zero() {
        return each([&](std::size_t) { return SimdFloat::zero(); });
    }
    static SimdGroup load(const float* aligned) {
        return each([&](std::size_t k) { return SimdFloat::load(aligned + k * SimdFloat::width); });
    }
    void store(float* aligned) const {
        [&]<std::size_t... k>(std::index_sequence<k...>) {
            (v[k].store(aligned + k * SimdFloat::width), ...);
        }(std::make_index_sequence<N>{});
    }

    friend SimdGroup operator+(const SimdGroup& a, const SimdGroup& b) {
        return each([&](std::size_t k) { return a.v[k] + b.v[k]; });
    }
    friend SimdGroup operator-(const SimdGroup& a, const SimdGroup& b) {
        return each([&](std::size_t k) { return a.v[k] - b.v[k]; });
    }
    friend SimdGroup operator*(const SimdGroup& a, const SimdGroup& b) {
        return each([&](std::size_t k) { return a.v[k] * b.v[k]; });
    }
    // Operand order matters for NaN: like SimdFloat, a NaN in either operand gives the second operand.
    friend SimdGroup min(const SimdGroup& a, const SimdGroup& b) {
        return each([&](std::size_t k) { return min(a.v[k], b.v[k]); });
    }
    friend SimdGroup max(const SimdGroup& a, const SimdGroup& b) {
        return each([&](std::size_t k) { return max(a.v[k], b.v[k]); });
    }
    friend SimdGroup mulAdd(const SimdGroup& a, const SimdGroup& b, const SimdGroup& c) {
        return each([&](std::size_t k) { return mulAdd(a.v[k], b.v[k], c.v[k]); });
    }
    friend SimdGroup negMulAdd(const SimdGroup& a, const SimdGroup& b, const SimdGroup& c) {
        return each([&](std::size_t k) { return negMulAdd(a.v[k], b.v[k], c.v[k]); });
    }
    friend SimdGroup reciprocalEstimate(const SimdGroup& a) {
        return each([&](std::size_t k) { return reciprocalEstimate(a.v[k]); });
    }
    friend SimdGroup reciprocalSqrtEstimate(const SimdGroup& a) {
        return each([&](std::size_t k) { return reciprocalSqrtEstimate(a.v[k]); });
    }
};

} // namespace Fieldcore
