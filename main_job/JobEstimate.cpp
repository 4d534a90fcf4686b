#include "JobEstimate.h"

#include "MemoryLimit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace MainJob {

namespace {

// Marching tetrahedra make about 8.5 triangles per cell-size square of surface (8.0 to 9.1 measured on the
// sample and on single and crossing beads from 0.5 to 0.0625 mm); rounded up.
constexpr double kTrianglesPerCellArea = 9.0;
// A closed mesh has half as many vertices as triangles; a triangle holds three 8-byte indices, a vertex three
// floats.
constexpr double kMeshBytesPerTriangle = 3 * 8 + 0.5 * 3 * 4;
constexpr double kGrowthRoom = 2.0; // vectors that grow by doubling hold up to twice their size
// The extractor's edge map: 24-byte slots, at most a quarter taken, old and new table side by side as it
// grows.
constexpr double kEdgeMapBytesPerTriangle = 0.5 * 24 * 6;
constexpr double kIndexBytesPerTriangle = 0.5 * 8; // the band's vertex renumbering
constexpr double kOtherBytes = 16.0 * 1024 * 1024; // writing buffer, plane tables, the job's own
constexpr double kLargestStlCount = std::numeric_limits<std::uint32_t>::max();

using Point = std::array<double, 3>;

Point beadCentre(const Fieldcore::ToolpathPoint& point, const Fieldcore::RunParameters& bead) {
    // As the engine places it: lifted along the (unnormalised) height axis by half the height less the
    // offset.
    const double lift = bead.height / 2 - bead.heightOffset;
    return {point.position.x + lift * point.heightAxis.x, point.position.y + lift * point.heightAxis.y,
            point.position.z + lift * point.heightAxis.z};
}

double distance(const Point& a, const Point& b) {
    return std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
}

// Whether the segment has a length once the engine holds its ends in float.
bool hasLengthInFloat(const Point& from, const Point& to) {
    return float(from[0]) != float(to[0]) || float(from[1]) != float(to[1]) || float(from[2]) != float(to[2]);
}

// How far above and below its centre line a bead reaches, the section's half height along the up direction
// and its half width across it. The up direction is the height axis made perpendicular to the segment; where
// it turns along the segment, or is undefined, the farthest any orientation reaches.
double verticalReach(const Point& along, const Fieldcore::Vector3& axisAtStart,
                     const Fieldcore::Vector3& axisAtEnd, double halfWidth, double halfHeight) {
    const double anyOrientation = std::hypot(halfWidth, halfHeight);
    const double lengthSquared = along[0] * along[0] + along[1] * along[1] + along[2] * along[2];
    const auto up = [&](const Fieldcore::Vector3& axis) -> std::optional<Point> {
        const double onAlong = (axis.x * along[0] + axis.y * along[1] + axis.z * along[2]) / lengthSquared;
        const Point across = {axis.x - onAlong * along[0], axis.y - onAlong * along[1],
                              axis.z - onAlong * along[2]};
        const double length = std::hypot(across[0], across[1], across[2]);
        if (!(length > 0.0) || !std::isfinite(length)) {
            return std::nullopt;
        }
        return Point{across[0] / length, across[1] / length, across[2] / length};
    };
    const std::optional<Point> start = lengthSquared > 0.0 ? up(axisAtStart) : std::nullopt;
    const std::optional<Point> end = lengthSquared > 0.0 ? up(axisAtEnd) : std::nullopt;
    if (!start || !end || distance(*start, *end) > 1e-9) {
        return anyOrientation;
    }
    const double upZ = std::min(std::abs((*start)[2]), 1.0);
    return halfHeight * upZ + halfWidth * std::sqrt(1.0 - upZ * upZ);
}

// Adds to each band its share of a bead's area whose centre line rises from low to high: the part of the rise
// within the band's reach (the band widened by the bead's half size), the whole area when the bead is level.
// This never falls short: along the rise the area is spread evenly over the heights, and a band cannot hold
// more of it than it reaches.
void addToBands(const BandPlan& plan, double area, double low, double high, double radius,
                std::vector<double>& bands) {
    const double rise = high - low;
    // Only the bands between low and high, widened by a band's reach, need a look.
    const double bandHeight = static_cast<double>(plan.slabsPerBand) * plan.cellSize;
    const auto bandAt = [&](double z) {
        const double band = std::floor((z - plan.bandBottom(0)) / bandHeight);
        return static_cast<std::size_t>(std::clamp(band, 0.0, static_cast<double>(bands.size() - 1)));
    };
    const std::size_t last = bandAt(high + radius);
    for (std::size_t band = bandAt(low - radius); band <= last; ++band) {
        const double reach = std::min(high, plan.bandBottom(band + 1) + radius) -
                             std::max(low, plan.bandBottom(band) - radius);
        if (reach >= 0.0) {
            bands[band] += rise > reach ? area * reach / rise : area;
        }
    }
}

} // namespace

JobEstimate estimateJob(const ToolpathText::Toolpath& toolpath, const BandPlan& plan) {
    JobEstimate estimate;
    const double h = plan.cellSize;
    const double nx = 2.0 * std::ceil(plan.halfExtent[0] / h);
    const double ny = 2.0 * std::ceil(plan.halfExtent[1] / h);
    const double nz = static_cast<double>(plan.slabsPerBand + 1);
    estimate.nodes = nx * ny * nz * static_cast<double>(plan.bands);
    estimate.sliceBytes = 2.0 * nx * ny * sizeof(float);

    std::vector<double> bandAreas(plan.bands, 0.0);
    double area = 0.0;
    for (const ToolpathText::Run& run : toolpath.runs) {
        const Fieldcore::RunParameters& bead = run.parameters;
        const double radius =
            std::max(bead.width, bead.height) / 2; // the section's half width, also when round
        const double halfHeight = bead.height / 2;
        // The stadium's perimeter: flat top and bottom, and a circle of the height.
        const double perimeter =
            2.0 * std::max(bead.width - bead.height, 0.0) + std::numbers::pi * bead.height;
        double reach = 0.0, firstReach = 0.0; // of the last and the first segment
        for (std::size_t p = 0; p + 1 < run.points.size(); ++p) {
            const Point from = beadCentre(run.points[p], bead);
            const Point to = beadCentre(run.points[p + 1], bead);
            const double sideArea = distance(from, to) * perimeter;
            area += sideArea;
            estimate.segments += 1.0;
            estimate.segmentsWithLength += hasLengthInFloat(from, to) ? 1.0 : 0.0;
            const Point along = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
            reach = verticalReach(along, run.points[p].heightAxis, run.points[p + 1].heightAxis, radius,
                                  halfHeight);
            addToBands(plan, sideArea, std::min(from[2], to[2]), std::max(from[2], to[2]), reach, bandAreas);
            if (p == 0) {
                firstReach = reach;
            }
        }
        if (run.points.size() >= 2) {
            // The run's two end caps, each its end section revolved about the up direction, together have no
            // more area than a ball of the section's half width, and reach as far as their segment; a band
            // that meets an end may hold all of it.
            const double caps = 4.0 * std::numbers::pi * radius * radius;
            area += caps;
            addToBands(plan, caps, beadCentre(run.points.front(), bead)[2],
                       beadCentre(run.points.front(), bead)[2], firstReach, bandAreas);
            addToBands(plan, caps, beadCentre(run.points.back(), bead)[2],
                       beadCentre(run.points.back(), bead)[2], reach, bandAreas);
        }
    }
    estimate.distanceEvaluations = estimate.nodes * estimate.segments;
    const double perArea = kTrianglesPerCellArea / (h * h);
    estimate.triangles = std::ceil(area * perArea);
    estimate.bandTriangles = std::min(
        estimate.triangles, std::ceil(*std::max_element(bandAreas.begin(), bandAreas.end()) * perArea));
    estimate.meshBytes = kGrowthRoom * kMeshBytesPerTriangle * (estimate.triangles + estimate.bandTriangles) +
                         (kEdgeMapBytesPerTriangle + kIndexBytesPerTriangle) * estimate.bandTriangles;
    estimate.peakBytes = estimate.sliceBytes + estimate.meshBytes + kOtherBytes;
    return estimate;
}

std::optional<std::string> refusalOf(const JobEstimate& estimate, std::optional<std::uint64_t> memoryLimit) {
    if (estimate.triangles > kLargestStlCount) {
        char count[32];
        std::snprintf(count, sizeof(count), "%.2g", estimate.triangles);
        return "the mesh would have about " + std::string(count) +
               " triangles, more than the 4294967295 a binary STL file holds";
    }
    if (memoryLimit && estimate.peakBytes > static_cast<double>(*memoryLimit)) {
        return "the extraction needs about " + formatBytes(estimate.peakBytes) + " (two slices of " +
               formatBytes(estimate.sliceBytes / 2) + ", the mesh " + formatBytes(estimate.meshBytes) +
               "), more than the " + formatBytes(static_cast<double>(*memoryLimit)) + " it may use";
    }
    return std::nullopt;
}

std::optional<double> fittingCellSize(const ToolpathText::Toolpath& toolpath,
                                      const Fieldcore::BoundingBox& box, const BandPlan& plan,
                                      std::optional<std::uint64_t> memoryLimit) {
    constexpr int kDoublings = 64;
    double cellSize = plan.cellSize;
    for (int doubling = 0; doubling < kDoublings && 2 * cellSize <= coarsestCellSize(box); ++doubling) {
        cellSize *= 2;
        const BandPlan coarser = planBands(box, cellSize, plan.bands);
        if (!refusalOf(estimateJob(toolpath, coarser), memoryLimit)) {
            return coarser.cellSize;
        }
    }
    return std::nullopt;
}

} // namespace MainJob
