#include "profile/NormalizeAngle.h"

#include <array>
#include <cmath>

namespace {

// Beyond this many turns one-turn-at-a-time reduction is replaced by the exact remainder, so that the
// loops end for every finite angle (from about 2^56 on a turn no longer changes the double). Angles
// below the bound, far beyond anything the geometry produces, keep the turn-by-turn results.
constexpr double kTurnByTurnLimit = 65536.0 * kTwoPi;

constexpr std::array<double, 9> kQuarterTurns = {0.0,          kPi,           -kPi,   kHalfPi, -kHalfPi,
                                                 kThreeHalfPi, -kThreeHalfPi, kTwoPi, -kTwoPi};

} // namespace

double NormalizeAngle(double angle, bool allowNegative, bool keepFullTurn) {
    if (!std::isfinite(angle)) {
        return 0.0;
    }
    if (std::fabs(angle) > kTurnByTurnLimit) {
        angle = std::fmod(angle, kTwoPi);
    }
    while (angle > kTwoPi) {
        angle -= kTwoPi;
    }
    const double lowerBound = allowNegative ? -kTwoPi : 0.0;
    while (angle < lowerBound) {
        angle += kTwoPi;
    }
    for (double quarterTurn : kQuarterTurns) {
        if (std::fabs(angle - quarterTurn) < kQuarterTurnSnap) {
            angle = quarterTurn;
            break;
        }
    }
    if (keepFullTurn) {
        return angle;
    }
    if (std::fabs(angle - kTwoPi) < kQuarterTurnSnap || std::fabs(angle + kTwoPi) < kQuarterTurnSnap) {
        return 0.0;
    }
    return angle;
}
