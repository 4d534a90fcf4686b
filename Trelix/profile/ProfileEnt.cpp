/*
 * Derives inequality, box corners and the shortness test from each kind's own virtual queries.
 */
#include "profile/ProfileEnt.h"

#include <cmath>

ProfileEnt::~ProfileEnt() = default;

bool ProfileEnt::operator!=(const ProfileEnt& other) const {
    return !(*this == other);
}

VectorEnt ProfileEnt::MinPt() const {
    return {MinX(), MinY(), MinZ()};
}

VectorEnt ProfileEnt::MaxPt() const {
    return {MaxX(), MaxY(), MaxZ()};
}

// The comparison is strict, so with tolerance 0 not even a zero-length entity is degenerate.
bool ProfileEnt::IsDegenerate(double tolerance) const {
    return tolerance > std::fabs(Length());
}
