// The OpenCL plane layout: three planes of `capacity` floats, x values first, then y, then z; element i's
// component c is float c * capacity + i. The planes move when the capacity changes. Runs pad to `Padding`
// elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Fieldcore {

template <class T, std::size_t Padding> struct StoragePlanes {
    static_assert(std::is_same_v<T, float>, "the engine stores single-precision floats");
    static constexpr std::int64_t blockSize = static_cast<std::int64_t>(Padding);
    static_assert((blockSize & (blockSize - 1)) == 0, "padding is a power of two elements");

    static constexpr std::uint64_t float3Index(std::uint64_t element, std::uint64_t component,
                                               std::int64_t capacity) {
        return component * static_cast<std::uint64_t>(capacity) + element;
    }

    static void copyFloat3InUse(const float* from, float* to, std::int64_t size, std::int64_t oldCapacity,
                                std::int64_t newCapacity) {
        if (size <= 0) {
            return;
        }
        for (std::uint64_t component = 0; component < 3; ++component) {
            std::memcpy(to + float3Index(0, component, newCapacity),
                        from + float3Index(0, component, oldCapacity),
                        static_cast<std::size_t>(size) * sizeof(float));
        }
    }
};

} // namespace Fieldcore
