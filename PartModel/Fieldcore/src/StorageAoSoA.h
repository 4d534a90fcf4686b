// The CPU block layout: element i lies in block i / B at lane i mod B, and a block holds the B values of each
// component in turn (B x values, then B y, then B z for a float3). B is the vector width in floats times the
// vectors per block. An element's place depends only on its index, so growth keeps the floats where they are.
#pragma once

#include "Simd.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Fieldcore {

template <class T, std::size_t VectorBytes, std::size_t VectorsPerBlock> struct StorageAoSoA {
    static_assert(std::is_same_v<T, float>, "the engine stores single-precision floats");
    static constexpr std::int64_t blockSize =
        static_cast<std::int64_t>(VectorBytes / sizeof(T) * VectorsPerBlock);
    static_assert((blockSize & (blockSize - 1)) == 0, "blocks are a power of two elements");

    // Floats in one block of an array of `Components`-float elements: block k starts k times this in, and
    // its B values of component c another c * B in. A constant, not a function: the kernel's block pointers
    // stay plain arithmetic, which GCC schedules best (a call there measured 1.5 times slower in bench/).
    template <std::uint64_t Components>
    static constexpr std::uint64_t blockFloats = static_cast<std::uint64_t>(blockSize) * Components;

    // Position of `component` of element `element` among the floats of an array of `Components`-float
    // elements.
    template <std::uint64_t Components>
    static constexpr std::uint64_t floatIndex(std::uint64_t element, std::uint64_t component) {
        constexpr std::uint64_t b = static_cast<std::uint64_t>(blockSize);
        return element / b * Components * b + component * b + element % b;
    }

    static constexpr std::uint64_t float3Index(std::uint64_t element, std::uint64_t component, std::int64_t) {
        return floatIndex<3>(element, component);
    }

    static void copyFloat3InUse(const float* from, float* to, std::int64_t size, std::int64_t, std::int64_t) {
        if (size > 0) {
            std::memcpy(to, from, static_cast<std::size_t>(size) * 3 * sizeof(float));
        }
    }
};

// This build's CPU layout, its block size fixed by the vector width of the compile flags.
using CpuLayout = StorageAoSoA<float, kVectorBytes, kVectorsPerBlock>;
static_assert(CpuLayout::blockSize == static_cast<std::int64_t>(kBlockSize));

} // namespace Fieldcore
