// The host's plain geometry values. Doubles throughout; matrices row by row.
#pragma once

#include <cstddef>

struct p_2d {
    double x;
    double y;
};

struct p_3d {
    double x;
    double y;
    double z;
};

// The host's point class, read as x, y, z; converts to and from p_3d.
struct HostPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    HostPoint() = default;
    HostPoint(double px, double py, double pz) : x(px), y(py), z(pz) {}
    HostPoint(const p_3d& p) : x(p.x), y(p.y), z(p.z) {}
    operator p_3d() const { return {x, y, z}; }
};

struct l_2d {
    p_2d e1; // start
    p_2d e2; // end
};

struct a_2d {
    p_2d c;    // centre
    double r;  // radius
    double sa; // start angle, radians
    double sw; // signed sweep, radians
};

struct matrix_33 {
    double m[3][3];
};

// A host view number: the coordinate frame of one view.
struct ViewNo {
    short num = 1;

    ViewNo() = default;
    ViewNo(short view) : num(view) {}
};

static_assert(sizeof(p_2d) == 16);
static_assert(sizeof(p_3d) == 24 && offsetof(p_3d, z) == 16);
static_assert(sizeof(HostPoint) == 24);
static_assert(sizeof(l_2d) == 32 && offsetof(l_2d, e2) == 16);
static_assert(sizeof(a_2d) == 40 && offsetof(a_2d, r) == 16 && offsetof(a_2d, sw) == 32);
static_assert(sizeof(matrix_33) == 72);
static_assert(sizeof(ViewNo) == 2);
