// Extracts a part model's surface in horizontal bands, one extract call per band, so that a caller can report
// progress and pass each band on before the next is made. The grid is snapped so that neighbouring bands
// sample the same node plane bit for bit: the cell size is a power of two and every node a fixed fraction of
// it (with few bits) off its multiples, which makes every node coordinate exact in float and keeps nodes off
// round coordinates. The bands' triangles, one band after another, are then those of one extraction of the
// whole box, corner for corner, and a reader that welds corners by position sees its closed mesh.
#pragma once

#include "Fieldcore/Fieldcore.h"

#include <array>
#include <cstdint>
#include <functional>

namespace MainJob {

struct BandPlan {
    double cellSize = 0.0;              // a power of two
    std::array<double, 3> corner{};     // the lowest node, (n + a fixed fraction) x cellSize
    std::array<double, 3> halfExtent{}; // of one band's box: x, y cover the part, z one band
    std::uint64_t bands = 0;
    std::uint64_t slabsPerBand =
        0; // odd: a band has slabsPerBand + 1 node slices, the last shared with the next

    std::array<double, 3> bandOrigin(std::uint64_t band) const;
    double bandBottom(std::uint64_t band) const;
};

// The largest power of two not above `value` (positive and finite): the cell sizes a plan takes.
double powerOfTwoAtMost(double value);

// The largest cell size a plan takes for the box: its largest extent. A coarser grid cannot hold the part.
double coarsestCellSize(const Fieldcore::BoundingBox& box);

// A plan whose nodes reach at least two cells beyond the box on every side, with the cell size rounded down
// to a power of two and at most `bands` bands (fewer when the box has fewer slabs). Throws
// std::invalid_argument for a cell size that is not positive and finite or above coarsestCellSize, an
// inverted box, or nodes too many cells from the origin to stay exact in float.
BandPlan planBands(const Fieldcore::BoundingBox& box, double cellSize, std::uint64_t bands);

// Called with each band's mesh as it is extracted, from the bottom band (0) up.
using BandSink = std::function<void(std::uint64_t band, TriangleMesh&& mesh)>;

void extractInBands(IFieldcoreIsosurfaceExtractor& extractor, const BandPlan& plan, const BandSink& sink);

} // namespace MainJob
