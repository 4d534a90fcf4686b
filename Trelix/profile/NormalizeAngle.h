// Angles in radians. Every angle an entity stores passes through NormalizeAngle.
#pragma once

#include "profile/TrelixApi.h"

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kThreeHalfPi = 4.71238898038469;
inline constexpr double kTwoPi = 6.283185307179586;
// An angle this close to a multiple of a quarter turn becomes that multiple.
inline constexpr double kQuarterTurnSnap = 1e-6;

// Brings the angle into [0, 2pi] ([-2pi, 2pi] with allowNegative) by whole turns, snaps it to quarter
// turns within kQuarterTurnSnap and returns a full turn as 0 unless keepFullTurn is set.
// NaN and infinite angles give 0.
TRELIX_API double NormalizeAngle(double angle, bool allowNegative = false, bool keepFullTurn = false);
