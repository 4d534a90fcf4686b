/*
 * Hands out vector-aligned float memory and manages the growth and handover of an array that owns
 * it. Memory from allocateAligned must go back through freeAligned, because the over-aligned
 * builds hand out a different pointer from the one malloc returned. To grow, a caller asks
 * grownCapacity for the room, fills a new allocation and passes it to adopt.
 */
#include "AlignedArray.h"

#include "Simd.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace Fieldcore {

namespace {

// The AVX builds need data aligned to their vector width, more than the plain allocator promises.
constexpr bool kOverAlign = kVectorBytes > alignof(std::max_align_t);
constexpr std::uint64_t kOverAllocation = kOverAlign ? kVectorBytes : 0;
static_assert(!kOverAlign || kVectorBytes >= sizeof(void*),
              "the allocation's address must fit before the data");

constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::uint64_t>::max();

} // namespace

float* allocateAligned(std::uint64_t count, std::uint64_t elementBytes) {
    // The over-allocation comes off the limit before the division, so neither the product nor the
    // sum below can wrap.
    if (elementBytes != 0 && count > (kMaxBytes - kOverAllocation) / elementBytes) {
        throw std::bad_alloc();
    }
    const std::uint64_t bytes = count * elementBytes + kOverAllocation;
    void* raw = nullptr;
    if (simulateAllocationFailure == nullptr || !simulateAllocationFailure(bytes)) {
        raw = std::malloc(bytes);
    }
    if (raw == nullptr) {
        // malloc may answer a request for zero bytes with null, which is no failure here.
        if (count == 0) {
            return nullptr;
        }
        throw std::bad_alloc();
    }
    if constexpr (!kOverAlign) {
        return static_cast<float*>(raw);
    } else {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(raw);
        // Adding a whole vector before rounding down leaves a gap for the address: with 32-byte
        // vectors, 4112 becomes 4128 (gap 16) and 4096 also becomes 4128 (gap 32).
        const std::uintptr_t aligned =
            (address + kVectorBytes) & ~static_cast<std::uintptr_t>(kVectorBytes - 1);
        std::memcpy(reinterpret_cast<void*>(aligned - sizeof(void*)), &raw, sizeof(void*));
        return reinterpret_cast<float*>(aligned);
    }
}

void freeAligned(float* data) noexcept {
    if (data == nullptr) {
        return;
    }
    if constexpr (!kOverAlign) {
        std::free(data);
    } else {
        void* raw = nullptr;
        std::memcpy(&raw, reinterpret_cast<const char*>(data) - sizeof(void*), sizeof(void*));
        std::free(raw);
    }
}

AlignedArray::AlignedArray(std::int64_t capacity, std::int64_t size, std::uint64_t elementBytes)
    : capacity(capacity), size(size),
      data(allocateAligned(static_cast<std::uint64_t>(capacity), elementBytes)) {}

AlignedArray::AlignedArray(AlignedArray&& other) noexcept
    : capacity(std::exchange(other.capacity, -1)), size(std::exchange(other.size, -1)),
      reallocations(other.reallocations), data(std::exchange(other.data, nullptr)) {}

// A nonzero capacity doubles at least once, even if `need` already fits. With blocks of 256, an
// empty array gets 256 for a need of 100 but 512 for a need of 256. elementBytes must not be zero.
std::int64_t AlignedArray::grownCapacity(std::int64_t need, std::int64_t blockSize,
                                         std::uint64_t elementBytes) const {
    const std::uint64_t largest = kMaxBytes / elementBytes;
    std::uint64_t grown =
        capacity == 0 ? static_cast<std::uint64_t>(blockSize) : static_cast<std::uint64_t>(capacity);
    if (capacity != 0 || grown <= static_cast<std::uint64_t>(need)) {
        do {
            if (grown > largest / 2) {
                throw std::bad_alloc();
            }
            grown *= 2;
        } while (grown <= static_cast<std::uint64_t>(need));
    }
    if (grown > largest) {
        throw std::bad_alloc();
    }
    return static_cast<std::int64_t>(grown);
}

// The old data is freed at once, so its elements must already be in `grown`; size stays unchanged.
void AlignedArray::adopt(AlignedData grown, std::int64_t newCapacity) noexcept {
    freeAligned(data);
    data = grown.release();
    capacity = newCapacity;
    ++reallocations;
}

} // namespace Fieldcore
