// Points between the profile entities' VectorEnt and the host's p_3d and HostPoint, component by component.
#pragma once

#include "host/HostGeometry.h"
#include "profile/VectorEnt.h"

inline VectorEnt ToVector(const p_3d& p) {
    return {p.x, p.y, p.z};
}

inline VectorEnt ToVector(const HostPoint& p) {
    return {p.x, p.y, p.z};
}

inline p_3d ToHost(const VectorEnt& v) {
    return {v.x, v.y, v.z};
}
