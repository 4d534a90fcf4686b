// HostCoreBase: the system tolerances and the current level.
#pragma once

#include "host/HostApi.h"

// Geometric tolerance of the host: points closer than this are one point.
HOST_API extern double tol;
// Tolerance of toolpath (NC) work, also used for chaining.
HOST_API extern double nc_tol;
HOST_API extern int main_level;
