// The extraction grid of a part model's bounding box with `margin` of free space on every side.
#pragma once

#include "TetrahedraMesher.h"

#include "Fieldcore/Fieldcore.h"

#include <array>
#include <cstddef>

namespace FieldcoreBench {

inline Fieldcore::IsosurfaceGrid gridAroundPart(IFieldcorePartModelParameters& part, double margin,
                                                double cellSize) {
    const Fieldcore::BoundingBox box = part.getBoundingBox();
    std::array<double, 3> origin, halfExtent;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        origin[axis] = (box.min[axis] + box.max[axis]) / 2;
        halfExtent[axis] = (box.max[axis] - box.min[axis]) / 2 + margin;
    }
    return Fieldcore::makeIsosurfaceGrid(origin, halfExtent, cellSize);
}

} // namespace FieldcoreBench
