/*
 * Turns a sweep into a capped facet count, and shifts an end angle by one turn where stepping from
 * the start would otherwise run away from it.
 */
#include "profile/detail/FacetWalk.h"

FacetCount CountFacets(double sweep, double halfAngle) {
    const double quotient = std::fabs(sweep / (2.0 * halfAngle));
    // The 32-bit truncation of the host's compiler: out of range and NaN give the smallest 32-bit integer.
    std::int64_t truncated = INT32_MIN;
    if (quotient > -2147483649.0 && quotient < 2147483648.0) {
        truncated = static_cast<std::int32_t>(quotient);
    }
    // A quotient of 3.7 gives 4 and exactly 4.0 gives 5; the 64-bit sum cannot overflow at the
    // largest 32-bit value.
    const std::int64_t count = truncated + 1;
    if (count > kMaxFacets) {
        return {kMaxFacets, true};
    }
    return {count, false};
}

double PlaceFacetEnd(double start, double end, double sweep, double step) {
    const bool fullTurn = std::fabs(start - end) < kScalarTol;
    if (step > 0.0) {
        if (fullTurn) {
            if (sweep > kTwoPi || std::fabs(sweep - kTwoPi) < kScalarTol) {
                end += kTwoPi;
            }
        } else if (end < start) {
            // Start 3pi/2 and end pi/2 give 5pi/2, which rising steps can reach.
            end += kTwoPi;
        }
        return end;
    }
    if (fullTurn && (sweep > -kTwoPi || std::fabs(sweep + kTwoPi) < kScalarTol)) {
        end -= kTwoPi;
    }
    if (end > start) {
        end -= kTwoPi;
    }
    return end;
}
