// The host's chains: a list of chains linked by next pointers, each a linked list of entries.
#pragma once

#include <cstddef>
#include <cstdint>

struct DB_LIST_ENT;
struct CHAIN_ENT;

// Chain type that stands for all types.
constexpr short ALL_CHAIN_TYPES = 255;

struct CHAIN {
    CHAIN_ENT* start;        // 0: first entry, null while the chain is empty
    CHAIN_ENT* end;          // 8: last entry
    std::int32_t num_curves; // 16
    std::int32_t flags;      // 20: chain state (open, closed)
    CHAIN* prev;             // 24: backward link
    CHAIN* next;             // 32: next chain of the list
    unsigned char hostData[34];
    std::int16_t type; // 74: chain type
    unsigned char pad[4];
};

struct CHAIN_ENT {
    CHAIN_ENT* prev;    // 0
    DB_LIST_ENT* e_ptr; // 8: the entity's database node
    unsigned char hostData16[8];
    std::int16_t rev; // 24: 1 when the chain runs through the entity from its end to its start
    unsigned char hostData26[22];
    CHAIN_ENT* next; // 48
};

// Bits of CHAIN::flags.
constexpr std::int32_t CHAIN_OPEN = 1;
constexpr std::int32_t CHAIN_CLOSED = 2;

static_assert(sizeof(CHAIN) == 80);
static_assert(offsetof(CHAIN, start) == 0 && offsetof(CHAIN, prev) == 24 && offsetof(CHAIN, next) == 32);
static_assert(offsetof(CHAIN, type) == 74);
static_assert(sizeof(CHAIN_ENT) == 56);
static_assert(offsetof(CHAIN_ENT, e_ptr) == 8 && offsetof(CHAIN_ENT, rev) == 24 &&
              offsetof(CHAIN_ENT, next) == 48);
