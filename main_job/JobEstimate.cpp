#include "JobEstimate.h"

#include "StlWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <thread>

namespace MainJob {

namespace {

constexpr double kLargestStlCount = std::numeric_limits<std::uint32_t>::max();

// The coarse pass: this many times coarser than the job, and no more nodes than a quick pass evaluates.
constexpr double kSampleCoarsening = 4.0;
constexpr double kSampleNodes = 4e6;
constexpr std::size_t kBinsPerCell = 8;
// A coarse grid misses detail finer than its cell (the scallops between stacked beads, rounded corners): the
// job's grid made 1.04 to 1.24 times the scaled triangles on the sample and the walls. Flat faces it sees
// whole.
constexpr double kUnresolvedDetail = 1.2;

// What one extract call of the engine holds at its peak (MarchingTetrahedra, TetrahedraMesher); the one place
// to adjust when the extractor changes.
namespace Extractor {
// Node slices held: the two of the slab being meshed and the next one, evaluated alongside.
constexpr double kSlices = 3.0;
// A mesh triangle: three 8-byte indices, and half a vertex of three floats (a closed mesh has half as many).
constexpr double kMeshBytesPerTriangle = 3 * 8 + 0.5 * 3 * 4;
// The mesh grows by each slab's output at once, doubling its arrays: while they grow, the old and the new
// side by side take 1.5 to 2 times the final size, of which only what is written is resident; counted at the
// top and a little over, for the pages of a growth rounded up to whole huge pages.
constexpr double kMeshCopies = 2.25;
// In address space the arrays count whole, reserved or not: the old and the new side by side, three times.
constexpr double kMeshCopiesReserved = 3.0;
// Each meshing band keeps an edge map of 24-byte slots for the vertices of its rows in two slabs (this one
// and the one below, alternating between two maps that keep their size), half to a quarter full: up to four
// slots a vertex, half a vertex a triangle. The larger map holds the slab with the most triangles, the other
// one a slab of the band's average.
constexpr double kSlabBytesPerTriangle = 0.5 * 4 * 24;
// Eight meshing bands a thread, two slabs' worth of edge maps at their first size of 1024 slots.
constexpr double kBytesPerThread = 8 * 2 * 1024 * 24;

double peakBytes(double sliceBytes, double bandTriangles, double slabTriangles, double averageSlabTriangles,
                 std::uint64_t threads) {
    return sliceBytes + kMeshCopies * kMeshBytesPerTriangle * bandTriangles +
           kSlabBytesPerTriangle * (slabTriangles + averageSlabTriangles) +
           kBytesPerThread * static_cast<double>(threads);
}
} // namespace Extractor

// The band before at the writer, held until written. The writer is some five times faster than the
// extraction, so it is mostly done before the next band's mesh peaks: counted once, not at the up to twice
// its size that the returned arrays may reserve.
constexpr double kWrittenBandBytesPerTriangle = Extractor::kMeshBytesPerTriangle;
// In address space: as the extractor returned it, up to twice its size reserved.
constexpr double kWrittenBandReservedBytesPerTriangle = 2 * Extractor::kMeshBytesPerTriangle;
constexpr double kRecordBytes = kStlRecordsPerWrite * kStlRecordBytes;
// The process itself: code, libraries, the allocator's first pools, the engine's small objects.
constexpr double kProcessBytes = 16.0 * 1024 * 1024;
// What the part model holds beyond the arrays it reports, per element (a point, runs padded to whole blocks):
// the seven segment arrays (three float3, a pair, two floats: 64 bytes), and the bounds, eight boxes of seven
// doubles per block of lanes and an entry per block, at most 16 bytes a lane (SSE2's 32-lane blocks).
constexpr double kUnreportedBytesPerElement = 64.0 + 16.0;

// The nodes of the plan's grid in x, y and z (one band).
std::array<double, 3> nodesOf(const BandPlan& plan) {
    return {2.0 * std::ceil(plan.halfExtent[0] / plan.cellSize),
            2.0 * std::ceil(plan.halfExtent[1] / plan.cellSize), static_cast<double>(plan.slabsPerBand + 1)};
}

Fieldcore::Vector3 beadCentre(const Fieldcore::ToolpathPoint& point, const Fieldcore::RunParameters& bead) {
    // As the engine places it: lifted along the (unnormalised) height axis by half the height less the
    // offset, in float.
    const double lift = bead.height / 2 - bead.heightOffset;
    return {static_cast<float>(point.position.x + lift * point.heightAxis.x),
            static_cast<float>(point.position.y + lift * point.heightAxis.y),
            static_cast<float>(point.position.z + lift * point.heightAxis.z)};
}

// What refusalOf refuses, without the message: a plan search asks this of many estimates.
bool tooManyTriangles(const JobEstimate& estimate) {
    return estimate.triangles > kLargestStlCount;
}
bool exceeds(const JobEstimate& estimate, const MemoryLimits& limits) {
    return (limits.resident && estimate.peakBytes > static_cast<double>(*limits.resident)) ||
           (limits.addressSpace && estimate.addressSpaceBytes > static_cast<double>(*limits.addressSpace));
}
bool fits(const JobEstimate& estimate, const MemoryLimits& limits) {
    return !tooManyTriangles(estimate) && !exceeds(estimate, limits);
}

} // namespace

double sampleCellSize(const Fieldcore::BoundingBox& box, double cellSize, double coarsestUsefulCell) {
    double cell = std::max(cellSize, std::min(kSampleCoarsening * cellSize, 2 * coarsestUsefulCell));
    const auto nodes = [&](double h) {
        double count = 1.0;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            count *= (box.max[axis] - box.min[axis]) / h + 6.0;
        }
        return count;
    };
    while (nodes(cell) > kSampleNodes) {
        cell *= 2;
    }
    return cell;
}

SurfaceSample sampleSurface(IFieldcoreIsosurfaceExtractor& extractor, const Fieldcore::BoundingBox& box,
                            double sampleCell) {
    const BandPlan plan = planBands(box, sampleCell, 1);
    const TriangleMesh mesh = extractor.extract(plan.bandOrigin(0), plan.halfExtent, plan.cellSize);
    SurfaceSample sample;
    sample.cellSize = plan.cellSize;
    sample.bottom = plan.corner[2];
    sample.binHeight = plan.cellSize / kBinsPerCell;
    const std::size_t bins = static_cast<std::size_t>(plan.slabsPerBand + 1) * kBinsPerCell;
    sample.steepTriangles.assign(bins, 0.0);
    sample.flatTriangles.assign(bins, 0.0);
    for (const auto& triangle : mesh.triangles) {
        const float z[3] = {mesh.vertices[triangle[0]][2], mesh.vertices[triangle[1]][2],
                            mesh.vertices[triangle[2]][2]};
        const auto [low, high] = std::minmax({z[0], z[1], z[2]});
        const double middle = (double(z[0]) + z[1] + z[2]) / 3;
        const auto bin = static_cast<std::size_t>(std::clamp(
            std::floor((middle - sample.bottom) / sample.binHeight), 0.0, static_cast<double>(bins - 1)));
        (high - low < sample.cellSize / 4 ? sample.flatTriangles : sample.steepTriangles)[bin] += 1.0;
    }
    return sample;
}

PartFacts partFacts(const ToolpathText::Toolpath& toolpath, std::uint64_t partModelReservedBytes,
                    std::uint64_t blockSize) {
    PartFacts part;
    double elements = 0.0;
    part.toolpathBytes = static_cast<double>(toolpath.runs.capacity() * sizeof(ToolpathText::Run) +
                                             toolpath.marks.capacity() * sizeof(std::size_t));
    for (const ToolpathText::Run& run : toolpath.runs) {
        part.toolpathBytes += static_cast<double>(run.points.size() * sizeof(Fieldcore::ToolpathPoint));
        part.reservedBytes += static_cast<double>((run.points.capacity() - run.points.size()) *
                                                  sizeof(Fieldcore::ToolpathPoint));
        elements += std::ceil(static_cast<double>(run.points.size()) / static_cast<double>(blockSize)) *
                    static_cast<double>(blockSize);
        for (std::size_t p = 0; p + 1 < run.points.size(); ++p) {
            const Fieldcore::Vector3 from = beadCentre(run.points[p], run.parameters);
            const Fieldcore::Vector3 to = beadCentre(run.points[p + 1], run.parameters);
            part.segments += 1.0;
            part.segmentsWithLength += from.x != to.x || from.y != to.y || from.z != to.z ? 1.0 : 0.0;
        }
    }
    part.partModelBytes = static_cast<double>(partModelReservedBytes) + kUnreportedBytesPerElement * elements;
    part.threads = std::max(1u, std::thread::hardware_concurrency()) + 1;
    part.addressSpaceInUse = addressSpaceInUse();
    return part;
}

JobEstimate estimateJob(const PartFacts& part, const BandPlan& plan) {
    JobEstimate estimate;
    const double h = plan.cellSize;
    const auto [nx, ny, nz] = nodesOf(plan);
    estimate.nodes = nx * ny * nz * static_cast<double>(plan.bands);
    estimate.sliceBytes = Extractor::kSlices * nx * ny * sizeof(float);
    estimate.segments = part.segments;
    estimate.segmentsWithLength = part.segmentsWithLength;
    estimate.distanceEvaluations = estimate.nodes * estimate.segments;
    const SurfaceSample& surface = part.surface;
    estimate.surfaceUnknown = surface.steepTriangles.empty();

    // Triangles per area grow with the inverse square of the cell. A band, and a slab of the job's grid,
    // takes the steep triangles of the heights it spans and the flat ones of every bin it meets.
    const double scale = (surface.cellSize / h) * (surface.cellSize / h);
    const std::size_t bins = surface.steepTriangles.size();
    std::vector<double> steepBelow(bins + 1, 0.0), flatBelow(bins + 1, 0.0); // below each bin
    for (std::size_t b = 0; b < bins; ++b) {
        steepBelow[b + 1] = steepBelow[b] + scale * kUnresolvedDetail * surface.steepTriangles[b];
        flatBelow[b + 1] = flatBelow[b] + scale * surface.flatTriangles[b];
    }
    const auto within = [&](double low, double high) {
        const auto binAt = [&](double z) {
            return std::clamp((z - surface.bottom) / surface.binHeight, 0.0, static_cast<double>(bins));
        };
        const auto steepBelowAt = [&](double bin) {
            const auto whole = static_cast<std::size_t>(bin);
            return whole == bins ? steepBelow[bins]
                                 : steepBelow[whole] +
                                       (bin - std::floor(bin)) * (steepBelow[whole + 1] - steepBelow[whole]);
        };
        const double first = binAt(low), last = binAt(high);
        const auto flatEnd = std::min(bins, static_cast<std::size_t>(std::ceil(last)));
        return steepBelowAt(last) - steepBelowAt(first) + flatBelow[flatEnd] -
               flatBelow[static_cast<std::size_t>(first)];
    };
    estimate.triangles = bins > 0 ? std::ceil(steepBelow[bins] + flatBelow[bins]) : 0.0;
    double slabTriangles = 0.0;
    for (std::uint64_t band = 0; band < plan.bands && bins > 0; ++band) {
        estimate.bandTriangles =
            std::max(estimate.bandTriangles, within(plan.bandBottom(band), plan.bandBottom(band + 1)));
    }
    for (std::size_t b = 0; b < bins; ++b) {
        const double low = surface.bottom + static_cast<double>(b) * surface.binHeight;
        slabTriangles = std::max(slabTriangles, within(low, low + h));
    }
    estimate.bandTriangles = std::ceil(estimate.bandTriangles);
    slabTriangles = std::min(slabTriangles, estimate.bandTriangles);

    estimate.heldBytes = part.toolpathBytes + part.partModelBytes + kProcessBytes;
    const double extraction =
        Extractor::peakBytes(estimate.sliceBytes, estimate.bandTriangles, slabTriangles,
                             estimate.bandTriangles / static_cast<double>(plan.slabsPerBand), part.threads);
    estimate.bandBytes = extraction - estimate.sliceBytes +
                         kWrittenBandBytesPerTriangle * estimate.bandTriangles + kRecordBytes;
    estimate.peakBytes = estimate.heldBytes + estimate.sliceBytes + estimate.bandBytes;
    // What the job holds is mapped already, and so are the pools of the workers that met the coarse pass; the
    // extraction adds the mesh it grows on the calling thread, reserved whole, the band at the writer, and
    // the writer's stack.
    estimate.addressSpaceBytes = std::max(part.addressSpaceInUse, estimate.heldBytes + part.reservedBytes) +
                                 estimate.sliceBytes +
                                 (Extractor::kMeshCopiesReserved * Extractor::kMeshBytesPerTriangle +
                                  kWrittenBandReservedBytesPerTriangle) *
                                     estimate.bandTriangles +
                                 kRecordBytes + threadStackBytes();
    return estimate;
}

std::optional<std::string> refusalOf(const JobEstimate& estimate, const MemoryLimits& limits) {
    if (tooManyTriangles(estimate)) {
        char count[32];
        std::snprintf(count, sizeof(count), "%.2g", estimate.triangles);
        return "the mesh would have about " + std::string(count) +
               " triangles, more than the 4294967295 a binary STL file holds";
    }
    const std::string needs = estimate.surfaceUnknown ? "needs at least " : "needs about ";
    if (limits.resident && estimate.peakBytes > static_cast<double>(*limits.resident)) {
        return "the extraction " + needs + formatBytes(estimate.peakBytes) + " (toolpath and part model " +
               formatBytes(estimate.heldBytes) + ", three slices of " +
               formatBytes(estimate.sliceBytes / Extractor::kSlices) + ", a band's mesh " +
               formatBytes(estimate.bandBytes) + "), more than the " +
               formatBytes(static_cast<double>(*limits.resident)) + " it may use";
    }
    if (limits.addressSpace && estimate.addressSpaceBytes > static_cast<double>(*limits.addressSpace)) {
        return "the extraction " + needs + formatBytes(estimate.addressSpaceBytes) +
               " of address space (its threads' stacks and memory pools included), more than the " +
               formatBytes(static_cast<double>(*limits.addressSpace)) + " the address-space limit allows";
    }
    return std::nullopt;
}

BandPlan planToFit(const PartFacts& part, const Fieldcore::BoundingBox& box, const BandPlan& plan,
                   const MemoryLimits& limits) {
    // Each count in turn: what a band holds need not shrink with every band more (a band may come to hold two
    // flat faces). Counts that leave the band height as it was only add empty bands above the part, with the
    // same needs, so they are passed over.
    const auto need = [&](const JobEstimate& estimate) {
        return limits.addressSpace && !limits.resident ? estimate.addressSpaceBytes : estimate.peakBytes;
    };
    BandPlan least = plan;
    double leastNeed = std::numeric_limits<double>::infinity();
    for (BandPlan more = plan, tried{};; more = planBands(box, plan.cellSize, more.bands + 1)) {
        if (more.slabsPerBand == tried.slabsPerBand) {
            continue;
        }
        tried = more;
        const JobEstimate estimate = estimateJob(part, more);
        if (fits(estimate, limits)) {
            return more;
        }
        if (need(estimate) < leastNeed) {
            least = more;
            leastNeed = need(estimate);
        }
        if (more.slabsPerBand == 1) {
            return least;
        }
    }
}

double coarsestUsefulCell(double smallestHalfHeight) {
    return powerOfTwoAtMost(smallestHalfHeight);
}

std::optional<double> fittingCellSize(const PartFacts& part, const Fieldcore::BoundingBox& box,
                                      const BandPlan& plan, double coarsestCell, const MemoryLimits& limits) {
    for (double cellSize = 2 * plan.cellSize; cellSize <= coarsestCell; cellSize *= 2) {
        const BandPlan coarser = planBands(box, cellSize, plan.bands);
        if (tooManyTriangles(estimateJob(part, coarser))) {
            continue; // at any band count
        }
        if (fits(estimateJob(part, planToFit(part, box, coarser, limits)), limits)) {
            return coarser.cellSize;
        }
    }
    return std::nullopt;
}

} // namespace MainJob
