// The host's operation record. Wide texts in host records are 16-bit characters.
#pragma once

#include <cstddef>
#include <cstdint>

struct operation {
    std::int32_t op_idn; // 0: operation id
    unsigned char hostData4[260];
    std::int32_t geo_count; // 264: number of associated geometry entities
    unsigned char hostData268[8];
    std::uint8_t geo_valid; // 276
    unsigned char hostData277[63];
    std::int32_t geo_count2; // 340
    unsigned char hostData344[5480];
    char16_t type_text[60];  // 5824: the operation's type text, zero-terminated
    char16_t addin_name[40]; // 5944: add-in that owns the operation
    char16_t prm_entry[20];  // 6024: the add-in's parameter entry
    unsigned char hostData6064[40];
    char16_t geom_entry[20]; // 6104: the add-in's geometry entry
    unsigned char hostData6144[40];
    char16_t regen_entry[20]; // 6184: the add-in's regeneration entry
    std::uint8_t kind;        // 6224
    unsigned char hostData6225[5879];
};

static_assert(sizeof(operation) == 12104);
static_assert(offsetof(operation, geo_count) == 264 && offsetof(operation, geo_valid) == 276);
static_assert(offsetof(operation, geo_count2) == 340 && offsetof(operation, type_text) == 5824);
static_assert(offsetof(operation, addin_name) == 5944 && offsetof(operation, prm_entry) == 6024);
static_assert(offsetof(operation, geom_entry) == 6104 && offsetof(operation, regen_entry) == 6184);
static_assert(offsetof(operation, kind) == 6224);
