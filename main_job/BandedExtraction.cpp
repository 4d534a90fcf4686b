#include "BandedExtraction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace MainJob {

namespace {

constexpr double kMarginCells = 2.0; // free cells around the part, so that its surface closes inside the box
// The nodes sit this fraction of a cell off the multiples of the cell size. Bead faces and layer planes at
// round coordinates (whole and half millimetres, tenths, multiples of coarser powers of two) then never fall
// on a node, where the extractor would put several vertices at one position and zero-area triangles beside
// them. Six bits: away from every dyadic fraction coarser than 1/64 and from tenths and fifths.
constexpr double kLatticeOffset = 25.0 / 64.0;
// 2^24 / 2^6: node coordinates (n + kLatticeOffset) x cellSize stay exact in float for |n| below this.
constexpr double kExactInFloat = 262144.0;

} // namespace

std::array<double, 3> BandPlan::bandOrigin(std::uint64_t band) const {
    return {corner[0] + halfExtent[0], corner[1] + halfExtent[1], bandBottom(band) + halfExtent[2]};
}

double BandPlan::bandBottom(std::uint64_t band) const {
    return corner[2] + static_cast<double>(band * slabsPerBand) * cellSize;
}

double powerOfTwoAtMost(double value) {
    int exponent = 0;
    std::frexp(value, &exponent);
    return std::ldexp(1.0, exponent - 1);
}

double coarsestCellSize(const Fieldcore::BoundingBox& box) {
    double extent = 0.0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        extent = std::max(extent, box.max[axis] - box.min[axis]);
    }
    return extent;
}

BandPlan planBands(const Fieldcore::BoundingBox& box, double cellSize, std::uint64_t bands) {
    if (!(cellSize > 0.0) || !std::isfinite(cellSize)) {
        throw std::invalid_argument("the cell size must be positive");
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        if (!(box.min[axis] <= box.max[axis]) || !std::isfinite(box.min[axis]) ||
            !std::isfinite(box.max[axis])) {
            throw std::invalid_argument("the part has no extent to extract");
        }
    }
    if (cellSize > coarsestCellSize(box)) {
        char sizes[96];
        std::snprintf(sizes, sizeof(sizes), "%g mm, more than the part's largest extent, %g mm", cellSize,
                      coarsestCellSize(box));
        throw std::invalid_argument("the cell size is too large for the part: " + std::string(sizes));
    }
    BandPlan plan;
    const double h = powerOfTwoAtMost(cellSize);
    plan.cellSize = h;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        plan.corner[axis] =
            (std::floor(box.min[axis] / h - kLatticeOffset) - kMarginCells + kLatticeOffset) * h;
    }
    for (std::size_t axis = 0; axis < 2; ++axis) {
        // The grid's nodes stop one cell short of the box's far face.
        const double nodes = std::ceil((box.max[axis] - plan.corner[axis]) / h) + kMarginCells + 1.0;
        plan.halfExtent[axis] = std::ceil(nodes / 2.0) * h;
    }
    const double slabsNeeded = std::ceil((box.max[2] - plan.corner[2]) / h) + kMarginCells;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const double reach =
            std::max(std::abs(plan.corner[axis]), std::abs(box.max[axis])) / h + 2 * kMarginCells;
        if (!(reach < kExactInFloat)) {
            throw std::invalid_argument(
                "the cell size is too small for the part's size and position: nodes "
                "would lie beyond float's exact range (262144 cells from the origin)");
        }
    }
    plan.bands = static_cast<std::uint64_t>(std::clamp(static_cast<double>(bands), 1.0, slabsNeeded));
    std::uint64_t slabs =
        static_cast<std::uint64_t>(std::ceil(slabsNeeded / static_cast<double>(plan.bands)));
    plan.slabsPerBand = slabs | 1u; // a band has an even number of node slices
    plan.halfExtent[2] = static_cast<double>((plan.slabsPerBand + 1) / 2) * h;
    return plan;
}

void extractInBands(IFieldcoreIsosurfaceExtractor& extractor, const BandPlan& plan, const BandSink& sink) {
    for (std::uint64_t band = 0; band < plan.bands; ++band) {
        sink(band, extractor.extract(plan.bandOrigin(band), plan.halfExtent, plan.cellSize));
    }
}

} // namespace MainJob
