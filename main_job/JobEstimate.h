// What an extraction will cost, worked out before it starts: what the job already holds (the toolpath, the
// part model), the extractor's slices, one band's mesh with the extractor's working buffers, the band before
// it at the STL writer, and the distance evaluations. The surface comes from a coarse extraction of the part,
// whose triangle count scales with the square of the cell size ratio.
#pragma once

#include "BandedExtraction.h"
#include "MemoryLimit.h"
#include "toolpath/ToolpathReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace MainJob {

// The part's surface as a coarse extraction sees it: its triangles, counted by their mean height in bins of
// an eighth of its cell, steep and flat apart (flat: within a quarter cell in z). A flat face stays in its
// bin at any cell size; steep triangles spread over the heights they span.
struct SurfaceSample {
    double cellSize = 0.0;
    double bottom = 0.0; // z of the lowest bin
    double binHeight = 0.0;
    std::vector<double> steepTriangles;
    std::vector<double> flatTriangles;
};

// The coarse cell for a job at `cellSize`: four times coarser but no coarser than twice the coarsest useful
// cell, where beads still leave a trace (nor finer than the job's), and coarser still where the box would
// otherwise hold more nodes than a quick pass evaluates.
double sampleCellSize(const Fieldcore::BoundingBox& box, double cellSize, double coarsestUsefulCell);

// One extraction of the whole box at the sample's cell size. A sample without bins (SurfaceSample{}) stands
// for a surface not yet known.
SurfaceSample sampleSurface(IFieldcoreIsosurfaceExtractor& extractor, const Fieldcore::BoundingBox& box,
                            double sampleCell);

// What the estimate knows of the part: what the job holds through the extraction besides it, the threads that
// run it, the segments, and the surface once sampled.
struct PartFacts {
    double toolpathBytes = 0.0;  // the job's own copy of the runs, as far as filled
    double reservedBytes = 0.0;  // reserved beyond that: address space, never touched
    double partModelBytes = 0.0; // the model's arrays, its segment arrays and bounds
    std::uint64_t threads = 1;   // the engine's workers and the STL writer
    // Mapped by the process when the facts are gathered: all of the above, the libraries, the workers' stacks
    // and the allocator's pools of the threads that have allocated.
    double addressSpaceInUse = 0.0;
    double segments = 0.0;           // each node's distance is a minimum over all of them
    double segmentsWithLength = 0.0; // whose ends differ in float
    SurfaceSample surface;           // none yet: no mesh counted
};

// The toolpath's bytes and segments; the part model's arrays as it reports them (its storage and point
// arrays), with its segment arrays and bounds for its point elements; the address space mapped now; no
// surface.
PartFacts partFacts(const ToolpathText::Toolpath& toolpath, std::uint64_t partModelReservedBytes,
                    std::uint64_t blockSize);

struct JobEstimate {
    double nodes = 0.0;               // grid nodes evaluated, over all bands
    double segments = 0.0;            // each node's distance is a minimum over all of them
    double segmentsWithLength = 0.0;  // whose ends differ in float
    double distanceEvaluations = 0.0; // nodes x segments
    double triangles = 0.0;           // of the whole mesh
    double bandTriangles = 0.0;       // of the band with the most
    double heldBytes = 0.0;           // the toolpath, the part model, the process's own
    double sliceBytes = 0.0;          // the extractor's three slices
    double bandBytes = 0.0;           // one band in the extractor, the one before it at the writer, records
    double peakBytes = 0.0;           // resident, at most
    double addressSpaceBytes = 0.0;   // what is mapped, and the extraction's share and the writer thread
    bool surfaceUnknown = false;      // estimated without a sample: no mesh counted, the least it needs
};

JobEstimate estimateJob(const PartFacts& part, const BandPlan& plan);

// Why the job cannot run on this estimate (the STL's triangle count, or a memory limit), or nullopt.
std::optional<std::string> refusalOf(const JobEstimate& estimate, const MemoryLimits& limits);

// The plan with the fewest bands, at least the plan's, whose estimate fits the memory: bands cost their
// shared node planes twice, so the job takes more only when it must. When none fits, the one that needs
// least.
BandPlan planToFit(const PartFacts& part, const Fieldcore::BoundingBox& box, const BandPlan& plan,
                   const MemoryLimits& limits);

// The largest power of two at most the smallest half bead height: one cell across it. Coarser cells no longer
// resolve the beads. A bead's section is never thinner than its height (a narrow one is round), so the half
// widths do not count.
double coarsestUsefulCell(double smallestHalfHeight);

// The finest power-of-two cell size above the plan's, up to the coarsest useful cell, whose job fits with
// enough bands; nullopt when none does.
std::optional<double> fittingCellSize(const PartFacts& part, const Fieldcore::BoundingBox& box,
                                      const BandPlan& plan, double coarsestCell, const MemoryLimits& limits);

} // namespace MainJob
