// The end of an entity nearer to a point, where a closest-point query falls outside the entity's span.
#pragma once

#include "profile/ProfileEnt.h"
#include "profile/VectorEnt.h"

// The start point, or the end point when that is strictly nearer; writes the squared distance to the one
// returned.
inline VectorEnt NearerEndPoint(const ProfileEnt& entity, const VectorEnt& point, double& distSq) {
    VectorEnt nearer = entity.StartPt();
    distSq = DistanceSquared(point, nearer);
    const double endDistSq = DistanceSquared(point, entity.EndPt());
    if (endDistSq < distSq) {
        distSq = endDistSq;
        nearer = entity.EndPt();
    }
    return nearer;
}
