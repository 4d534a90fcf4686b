// Cutting an entity into pieces of equal parameter span, the walk that every Split shares.
#pragma once

#include "profile/ProfileEnt.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

// One piece's parameter span: to = step + from.
struct PieceSpan {
    double from;
    double to;
    double step;
};

// makePiece(span) for count spans in order from the start, a count below 1 counting as 1. step = 1.0 / n is
// computed once and the bounds are running sums of it, so the last span ends where n additions reach (for
// n = 10 that is 0.9999999999999999), not exactly at 1.
template <class MakePiece>
std::vector<std::shared_ptr<ProfileEnt>> SplitByParameter(std::int64_t count, MakePiece&& makePiece) {
    const std::int64_t n = std::max<std::int64_t>(count, 1);
    const double step = 1.0 / static_cast<double>(n);
    std::vector<std::shared_ptr<ProfileEnt>> pieces;
    if (static_cast<std::uint64_t>(n) > pieces.max_size()) {
        throw std::bad_alloc(); // more pieces than memory can address
    }
    pieces.reserve(static_cast<std::size_t>(n));
    double from = 0.0;
    for (std::int64_t i = 0; i < n; ++i) {
        const PieceSpan span{from, step + from, step};
        pieces.push_back(makePiece(span));
        from = span.to;
    }
    return pieces;
}
