// What an extraction will cost, worked out from the toolpath and the band plan before any of it is allocated:
// the slice buffers, the mesh (from the beads' surface area at the cell size) and the distance evaluations.
#pragma once

#include "BandedExtraction.h"
#include "toolpath/ToolpathReader.h"

#include <cstdint>
#include <optional>
#include <string>

namespace MainJob {

struct JobEstimate {
    double nodes = 0.0;               // grid nodes evaluated, over all bands
    double segments = 0.0;            // each node's distance is a minimum over all of them
    double segmentsWithLength = 0.0;  // whose ends differ in float
    double distanceEvaluations = 0.0; // nodes x segments
    double triangles = 0.0;           // of the whole mesh
    double bandTriangles = 0.0;       // of the band with the most
    double sliceBytes = 0.0;          // the extractor's two slices
    double meshBytes = 0.0;           // the mesh and one band's extraction, with growth room and edge map
    double peakBytes = 0.0;           // everything the extraction holds at once, at most
};

// The beads' surface area bounds the part's (a union's surface lies within its members'), so the estimate
// errs high where beads overlap, as layers of a wall do: about 2.5 times the triangles on the built-in
// sample, and 5 to 8 times the memory, with room for every vector's growth and for beads at band seams.
JobEstimate estimateJob(const ToolpathText::Toolpath& toolpath, const BandPlan& plan);

// Why the job cannot run on this estimate (the STL's triangle count, or the memory limit), or nullopt.
std::optional<std::string> refusalOf(const JobEstimate& estimate, std::optional<std::uint64_t> memoryLimit);

// The smallest power-of-two cell size above the plan's whose job is not refused, or nullopt.
std::optional<double> fittingCellSize(const ToolpathText::Toolpath& toolpath,
                                      const Fieldcore::BoundingBox& box, const BandPlan& plan,
                                      std::optional<std::uint64_t> memoryLimit);

} // namespace MainJob
