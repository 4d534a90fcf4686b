// Enumerations of the Pelo surface interfaces.
#pragma once

// Outcome of projecting a point onto a surface.
enum ProjectionStatus : int {
    PROJECTION_NONE = 0,       // nothing found
    PROJECTION_PROJECTED = 1,  // a point projected onto the surface
    PROJECTION_EDGE_POINT = 2, // the closest boundary point
};

// The four edges of a surface's parameter rectangle, by the parameter that walks along them.
enum UVStart : int {
    UVSTART_MIN_V = 0, // u from MinU to MaxU at v = MinV
    UVSTART_MAX_U = 1, // v from MinV to MaxV at u = MaxU
    UVSTART_MAX_V = 2, // u from MaxU to MinU at v = MaxV
    UVSTART_MIN_U = 3, // v from MaxV to MinV at u = MinU
};

enum MinMax : int {
    MINMAX_MINIMUM = 0,
    MINMAX_MAXIMUM = 1,
};

enum EdgePointStatus : int {
    EDGE_POINT_ANY = 0,
};
