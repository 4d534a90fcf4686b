// SysTypes: the unit system and the host's basic geometry values.
#pragma once

#include "host/HostApi.h"
#include "host/HostGeometry.h"

// True when the current part is metric, false when it is in inches.
HOST_API bool IsMetric();
