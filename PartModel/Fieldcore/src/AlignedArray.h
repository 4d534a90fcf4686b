// The engine's growable array of fixed-width float elements (float3, pairs or single floats). Capacity and
// size count elements; in the storages both are whole blocks. The array owns its data, allocated by the
// build's scheme: the AVX builds align it to 32 bytes by over-allocating and keeping the allocation's address
// in the 8 bytes just before the data, the SSE2 build takes the plain allocator's alignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Fieldcore {

// Test seam, null in production: when set and it answers true for a request of that many bytes, the
// allocation fails as if memory were exhausted.
inline bool (*simulateAllocationFailure)(std::uint64_t bytes) = nullptr;

// Room for `count` elements of `elementBytes` bytes. Throws std::bad_alloc when the byte size does not fit in
// 64 bits or memory is short; a count of 0 never fails.
float* allocateAligned(std::uint64_t count, std::uint64_t elementBytes);
void freeAligned(float* data) noexcept;

struct FreeAligned {
    void operator()(float* data) const noexcept { freeAligned(data); }
};
// Data not yet handed to an array, freed if the caller fails before it does.
using AlignedData = std::unique_ptr<float, FreeAligned>;

inline AlignedData makeAlignedData(std::uint64_t count, std::uint64_t elementBytes) {
    return AlignedData(allocateAligned(count, elementBytes));
}

struct AlignedArray {
    std::int64_t capacity = 0;
    std::int64_t size = 0;
    std::uint64_t reallocations = 0;
    float* data = nullptr;

    AlignedArray() = default;
    // Room for `capacity` elements of `elementBytes` bytes, the first `size` of them in use.
    AlignedArray(std::int64_t capacity, std::int64_t size, std::uint64_t elementBytes);
    // A fixed array of `count` elements, all in use; a count beyond 63 bits fails as too large.
    AlignedArray(std::uint64_t count, std::uint64_t elementBytes)
        : AlignedArray(static_cast<std::int64_t>(count), static_cast<std::int64_t>(count), elementBytes) {}
    // Takes the other array's elements over and leaves it spent: no data, capacity and size -1, growth count
    // kept.
    AlignedArray(AlignedArray&& other) noexcept;
    AlignedArray(const AlignedArray&) = delete;
    AlignedArray& operator=(const AlignedArray&) = delete;
    AlignedArray& operator=(AlignedArray&&) = delete;
    ~AlignedArray() { freeAligned(data); }

    bool isSpent() const { return capacity < 0; }

    // The capacity that growth to hold `need` elements reaches: the current capacity (one block when it is 0)
    // doubled until it exceeds `need`. Throws std::bad_alloc when that many elements would not fit in 64-bit
    // bytes.
    std::int64_t grownCapacity(std::int64_t need, std::int64_t blockSize, std::uint64_t elementBytes) const;

    // Replaces the data by `grown`, room for `newCapacity` elements into which the elements in use were
    // copied, and counts the growth.
    void adopt(AlignedData grown, std::int64_t newCapacity) noexcept;
};

static_assert(offsetof(AlignedArray, capacity) == 0);
static_assert(offsetof(AlignedArray, size) == 8);
static_assert(offsetof(AlignedArray, reallocations) == 16);
static_assert(offsetof(AlignedArray, data) == 24);
static_assert(sizeof(AlignedArray) == 32);

} // namespace Fieldcore
