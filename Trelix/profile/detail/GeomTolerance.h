// Tolerances shared by all profile geometry, and the integer snap built on them.
// Lengths are in the unit of the data, angles in radians.
#pragma once

#include <cmath>

// Squared distance below which two points coincide: 1e-5 squared as a double, 1.0000000000000002e-10.
inline constexpr double kCoincidentDistSq = 1e-5 * 1e-5;
// Radii, angles, parameters and other scalars closer than this are equal.
inline constexpr double kScalarTol = 1e-8;
// Radii and lengths at or below this count as zero.
inline constexpr double kZeroLength = 1e-5;

// The nearest integer when the value lies strictly within kScalarTol of it, else the value itself;
// makes positions at quarter turns of a circle or ellipse exact.
inline double SnapToNearestInteger(double value) {
    const double nearest = std::round(value);
    return std::fabs(value - nearest) < kScalarTol ? nearest : value;
}
