// The extractor's map from a grid edge, keyed by the global node indices of its two corners (lower first), to
// the index of the vertex on it. Open addressing with linear probing in a power-of-two table that doubles
// when half full; entries are never removed. Slots are taken by the hash's high bits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Fieldcore {

class EdgeVertexMap {
public:
    static constexpr std::uint64_t kNotFound = ~std::uint64_t{0};

    // The key hash: both corner indices mixed in, in unsigned 64-bit arithmetic.
    static std::uint64_t hash(std::uint64_t first, std::uint64_t second) {
        constexpr std::uint64_t m = 0xc6a4a7935bd1e995ull;
        std::uint64_t h = 0x94b6a32bd385d932ull;
        for (std::uint64_t v : {first, second}) {
            std::uint64_t k = v * m;
            k ^= k >> 47;
            k *= m;
            h = (h ^ k) * m + 0xe6546b64ull;
        }
        return h;
    }

    // Enters a key that is not in the map yet. Throws std::bad_alloc when the table cannot grow.
    void insert(std::uint64_t first, std::uint64_t second, std::uint64_t vertex) {
        if ((count_ + 1) * 2 > slots_.size()) {
            grow();
        }
        place(Slot{first, second, vertex});
        ++count_;
    }

    std::uint64_t find(std::uint64_t first, std::uint64_t second) const {
        if (slots_.empty()) {
            return kNotFound;
        }
        for (std::uint64_t s = slotOf(first, second);; s = (s + 1) & mask()) {
            const Slot& slot = slots_[s];
            if (slot.first == first && slot.second == second) {
                return slot.vertex;
            }
            if (slot.isEmpty()) {
                return kNotFound; // the table is never full, so every probe ends
            }
        }
    }

    std::uint64_t size() const { return count_; }

    // Removes every entry and keeps the table's room.
    void clear() {
        std::fill(slots_.begin(), slots_.end(), Slot{});
        count_ = 0;
    }

private:
    // A real edge joins two different nodes, so first == second marks a free slot.
    struct Slot {
        std::uint64_t first = kNotFound;
        std::uint64_t second = kNotFound;
        std::uint64_t vertex = kNotFound;
        bool isEmpty() const { return first == second; }
    };

    static constexpr unsigned kInitialBits = 10;

    std::uint64_t mask() const { return slots_.size() - 1; }
    std::uint64_t slotOf(std::uint64_t first, std::uint64_t second) const {
        return hash(first, second) >> (64 - bits_);
    }

    void place(const Slot& entry) {
        std::uint64_t s = slotOf(entry.first, entry.second);
        while (!slots_[s].isEmpty()) {
            s = (s + 1) & mask();
        }
        slots_[s] = entry;
    }

    void grow() {
        const unsigned bits = slots_.empty() ? kInitialBits : bits_ + 1;
        std::vector<Slot> old(std::uint64_t{1} << bits);
        old.swap(slots_);
        bits_ = bits;
        for (const Slot& entry : old) {
            if (!entry.isEmpty()) {
                place(entry);
            }
        }
    }

    std::vector<Slot> slots_;
    unsigned bits_ = 0;
    std::uint64_t count_ = 0;
};

} // namespace Fieldcore
