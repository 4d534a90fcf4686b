// The host's record of one element of a planar contour.
#pragma once

#include <cstddef>
#include <cstdint>

struct ctour_rec {
    double x;          // 0: the start point (first record) or the element's end point
    double y;          // 8
    double cx;         // 16: arc centre
    double cy;         // 24
    std::uint8_t cw;   // 32: 1 clockwise arc
    std::uint8_t kind; // 33: 'L' line, 'A' arc
    unsigned char hostData[62];
};

static_assert(sizeof(ctour_rec) == 96);
static_assert(offsetof(ctour_rec, cx) == 16 && offsetof(ctour_rec, cw) == 32 &&
              offsetof(ctour_rec, kind) == 33);
