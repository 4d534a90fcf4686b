// Copy-transforms of stored entities: xform_setup fixes the transform, xform_store_ent applies it.
#pragma once

#include <cstddef>

// Kind of transform, as the host's transform functions name it; the matrix and offset say all the
// geometry, so the stand-in only keeps it.
enum xform_type : int {
    XFORM_TRANSLATE = 1,
    XFORM_ROTATE = 2,
    XFORM_SCALE = 3,
    XFORM_MIRROR = 4,
};

// A point p goes to matrix * p + offset, the matrix row by row (as matrix_33 holds it).
struct xform_record {
    double matrix[9];
    double offset[3];
};

static_assert(sizeof(xform_record) == 96 && offsetof(xform_record, offset) == 72);
