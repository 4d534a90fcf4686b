// The cached end points of the curved entities (arcs and ellipses): m_startPtCache and m_endPtCache with
// their flags m_startPtValid and m_endPtValid. A flag is set only while its point is the current end point.
#pragma once

#include "profile/VectorEnt.h"

// The cached point, computed into the cache first when its flag is clear.
template <class Compute> const VectorEnt& FilledEndPoint(VectorEnt& cache, bool& valid, Compute&& compute) {
    if (!valid) {
        cache = compute();
        valid = true;
    }
    return cache;
}

// Applies the change to each cached point whose flag is set, so valid caches move with the geometry.
template <class Entity, class Change> void ChangeValidEndPoints(const Entity& entity, Change&& change) {
    if (entity.m_startPtValid) {
        change(entity.m_startPtCache);
    }
    if (entity.m_endPtValid) {
        change(entity.m_endPtCache);
    }
}

template <class Entity> void ClearEndPoints(const Entity& entity) {
    entity.m_startPtValid = false;
    entity.m_endPtValid = false;
}

// Both cached points and both flags, as they are.
template <class Entity> void CopyEndPoints(const Entity& to, const Entity& from) {
    to.m_startPtCache = from.m_startPtCache;
    to.m_endPtCache = from.m_endPtCache;
    to.m_startPtValid = from.m_startPtValid;
    to.m_endPtValid = from.m_endPtValid;
}

template <class Entity> void SetEndPointsZ(const Entity& entity, double z) {
    entity.m_startPtCache.z = z;
    entity.m_endPtCache.z = z;
}
