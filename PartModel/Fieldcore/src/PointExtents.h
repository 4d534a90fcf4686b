// Extents of a part model over its points (not its segments): every point of every run counts, also the last
// of a run and the single point of a one-point run; padding lanes never do. Each point contributes the cube
// of half edge max(half width, half height) around its bead centre. Accumulated in single precision from
// kLargestFloat (and its negative for maxima), so a model without points reads an inverted box.
#pragma once

#include "AlignedArray.h"
#include "StorageData.h"

#include "Fieldcore/Fieldcore.h"

#include <utility>
#include <vector>

namespace Fieldcore {

BoundingBox pointBoundingBox(const std::vector<RunRecord>& runs, const AlignedArray& beadCentre,
                             const AlignedArray& halfSizes);

// (smallest half width, smallest half height) over all points.
std::pair<double, double> minimumPointHalfSizes(const std::vector<RunRecord>& runs,
                                                const AlignedArray& halfSizes);

} // namespace Fieldcore
