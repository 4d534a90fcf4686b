// A point or free vector of three doubles; a plain value without a virtual table, copied by value.
// Squared distances are always formed as dz^2 + (dx^2 + dy^2), in that order of addition.
#pragma once

#include "gte/Matrix.h"
#include "profile/TrelixApi.h"
#include "profile/detail/GeomTolerance.h"

#include <cstddef>
#include <string>

class TRELIX_API VectorEnt {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    VectorEnt() = default;
    VectorEnt(double px, double py, double pz) : x(px), y(py), z(pz) {}

    VectorEnt operator+(const VectorEnt& o) const { return {x + o.x, y + o.y, z + o.z}; }
    VectorEnt operator-(const VectorEnt& o) const { return {x - o.x, y - o.y, z - o.z}; }
    VectorEnt operator-() const { return {-x, -y, -z}; }
    VectorEnt operator*(double f) const { return {x * f, y * f, z * f}; }
    VectorEnt& operator+=(const VectorEnt& o) { return *this = *this + o; }
    VectorEnt& operator-=(const VectorEnt& o) { return *this = *this - o; }
    VectorEnt& operator*=(double f) { return *this = *this * f; }

    // Formed as z*o.z + (x*o.x + y*o.y), the order of the squared distance.
    double Dot(const VectorEnt& o) const { return z * o.z + (x * o.x + y * o.y); }
    // Squared length, dz^2 + (dx^2 + dy^2).
    double LengthSquared() const { return Dot(*this); }

    // "(X, Y, Z)" with each number in the FormatFixed form.
    std::wstring ToString() const;
    // Unsigned angle in [0, pi]; a zero vector stands at pi/2 to any non-zero vector.
    double AngleTo(const VectorEnt& other) const;
    // Euclidean length, scaled by the largest component so it neither overflows nor underflows.
    double Length() const;
    double Distance(const VectorEnt& other) const;
    // Turns this point about the centre in the XY plane, counter-clockwise for positive angles;
    // z and the centre's z play no part.
    void Rotate(double angle, const VectorEnt& centre);
    // Rounds each coordinate to the given number of decimals, halves away from zero.
    void Round(int decimals);
    // This vector scaled to length 1; the zero vector for a zero vector.
    VectorEnt UnitVector() const;
    // Replaces this vector by the row vector (x, y, z) times m, that is m transposed applied to it.
    void TransformTransposed(const gte::Matrix<3, 3, double>& m);
    // m times (this - origin); this vector is not changed.
    VectorEnt Transform(const gte::Matrix<3, 3, double>& m, const VectorEnt& origin) const;
    // The XY position at the radius and polar angle around this point, each coordinate one fused
    // multiply-add, snapped to the nearest integer within kScalarTol so quarter turns come out exact.
    void CalcPolarXY(double radius, double angle, double& px, double& py) const;
};

static_assert(sizeof(VectorEnt) == 24);
static_assert(offsetof(VectorEnt, x) == 0 && offsetof(VectorEnt, y) == 8 && offsetof(VectorEnt, z) == 16);

inline VectorEnt operator*(double f, const VectorEnt& v) {
    return v * f;
}

// dz^2 + (dx^2 + dy^2) between the two points.
inline double DistanceSquared(const VectorEnt& a, const VectorEnt& b) {
    return (a - b).LengthSquared();
}

// True when the squared distance of the two points is below kCoincidentDistSq.
inline bool PointsCoincide(const VectorEnt& a, const VectorEnt& b) {
    return DistanceSquared(a, b) < kCoincidentDistSq;
}
