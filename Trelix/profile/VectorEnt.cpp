#include "profile/VectorEnt.h"

#include "profile/FormatFixed.h"
#include "profile/NormalizeAngle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Exact power-of-two rescale for vectors so small that 1/m would overflow.
constexpr double kTinyUpscale = 0x1p600;

// The components scaled by 1/m, m the largest magnitude, together with m itself. Non-finite input
// (NaN or infinite coordinates) has no scale: it reports m as NaN, or as infinity when no coordinate
// is NaN, and the caller passes that on.
struct ScaledVector {
    double x, y, z;
    double magnitude; // m, or m / kTinyUpscale in the rescaled case
    double length;    // length of the scaled vector
};

ScaledVector Scale(const VectorEnt& v) {
    if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z)) {
        return {0.0, 0.0, 0.0, kNaN, kNaN};
    }
    double x = v.x, y = v.y, z = v.z;
    double m = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    if (!(m > 0.0) || std::isinf(m)) {
        return {0.0, 0.0, 0.0, m, m};
    }
    double unscale = 1.0;
    if (std::isinf(1.0 / m)) {
        // 1/m overflows for subnormal m: a tiny vector would otherwise read as infinitely long.
        x *= kTinyUpscale;
        y *= kTinyUpscale;
        z *= kTinyUpscale;
        m *= kTinyUpscale;
        unscale = 1.0 / kTinyUpscale;
    }
    const double s = 1.0 / m;
    const double sx = x * s, sy = y * s, sz = z * s;
    return {sx, sy, sz, m * unscale, std::sqrt(sx * sx + sy * sy + sz * sz)};
}

// Rounds to the multiple of 1/f nearest to the value, halves away from zero.
double RoundToScale(double value, double f) {
    if (f == 0.0) {
        // Rounding to more than 10^323: every finite value is nearer zero than the next multiple.
        return std::isfinite(value) ? std::copysign(0.0, value) : value;
    }
    const double scaled = value * f;
    if (!std::isfinite(scaled)) {
        // More decimals than the double can show at this magnitude (or a non-finite value): unchanged.
        return value;
    }
    return std::round(scaled) / f;
}

} // namespace

std::wstring VectorEnt::ToString() const {
    return L"(" + FormatFixed(x) + L", " + FormatFixed(y) + L", " + FormatFixed(z) + L")";
}

double VectorEnt::AngleTo(const VectorEnt& other) const {
    const VectorEnt u = UnitVector();
    const VectorEnt v = other.UnitVector();
    return 2.0 * std::atan2((u - v).Length(), (u + v).Length());
}

// NaN coordinates give a NaN length, infinite ones an infinite length.
double VectorEnt::Length() const {
    const ScaledVector s = Scale(*this);
    if (std::isnan(s.magnitude) || std::isinf(s.magnitude)) {
        return s.magnitude;
    }
    return s.magnitude > 0.0 ? s.length * s.magnitude : 0.0;
}

double VectorEnt::Distance(const VectorEnt& other) const {
    return (*this - other).Length();
}

void VectorEnt::Rotate(double angle, const VectorEnt& centre) {
    const double a = NormalizeAngle(angle, false, false);
    const double s = std::sin(a);
    const double c = std::cos(a);
    const double dx = x - centre.x;
    const double dy = y - centre.y;
    x = centre.x + (dx * c - dy * s);
    y = centre.y + (dx * s + dy * c);
}

void VectorEnt::Round(int decimals) {
    const double f = std::pow(10.0, static_cast<double>(decimals));
    x = RoundToScale(x, f);
    y = RoundToScale(y, f);
    z = RoundToScale(z, f);
}

// A vector with a NaN or infinite coordinate has no direction: its unit vector is NaN throughout.
VectorEnt VectorEnt::UnitVector() const {
    const ScaledVector s = Scale(*this);
    if (std::isnan(s.magnitude) || std::isinf(s.magnitude)) {
        return {kNaN, kNaN, kNaN};
    }
    if (!(s.magnitude > 0.0) || s.length == 0.0) {
        return {};
    }
    const double inv = 1.0 / s.length;
    return {s.x * inv, s.y * inv, s.z * inv};
}

void VectorEnt::TransformTransposed(const gte::Matrix<3, 3, double>& m) {
    const double in[3] = {x, y, z};
    double out[3];
    for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        for (int r = 0; r < 3; ++r) {
            sum += in[r] * m(r, c);
        }
        out[c] = sum;
    }
    x = out[0];
    y = out[1];
    z = out[2];
}

VectorEnt VectorEnt::Transform(const gte::Matrix<3, 3, double>& m, const VectorEnt& origin) const {
    const VectorEnt p = *this - origin;
    const double in[3] = {p.x, p.y, p.z};
    double out[3];
    for (int r = 0; r < 3; ++r) {
        double sum = 0.0;
        for (int c = 0; c < 3; ++c) {
            sum += m(r, c) * in[c];
        }
        out[r] = sum;
    }
    return {out[0], out[1], out[2]};
}

void VectorEnt::CalcPolarXY(double radius, double angle, double& px, double& py) const {
    px = SnapToNearestInteger(std::fma(std::cos(angle), radius, x));
    py = SnapToNearestInteger(std::fma(std::sin(angle), radius, y));
}
