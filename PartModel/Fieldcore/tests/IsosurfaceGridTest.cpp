// The grid of an extraction: node counts, spacing and corner from a box and a cell size, and its refusals.
#include "TetrahedraMesher.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

using namespace Fieldcore;
using Position = std::array<double, 3>;

TEST(IsosurfaceGrid, CountsSpacingAndCorner) {
    struct Case {
        Position halfExtent;
        double cellSize;
        std::uint64_t columns, rows, slices;
        float step;
    };
    const Position origin = {10.0, -20.0, 5.0};
    // Each count is twice the half extent over the cell size, rounded up first: 1.5 / 1 becomes 2,
    // giving 4 columns, and the step shrinks to 3 / 4 = 0.75. A thin axis still gets two nodes, as
    // 0.1 / 0.5 rounds up to 1.
    for (const Case& c : {Case{{1, 1, 1}, 1.0, 2, 2, 2, 1.0f}, Case{{1.5, 1.5, 1.5}, 1.0, 4, 4, 4, 0.75f},
                          Case{{10, 1, 10}, 1.0, 20, 2, 20, 1.0f}, Case{{1, 3, 0.1}, 0.5, 4, 12, 2, 0.5f}}) {
        const IsosurfaceGrid grid = makeIsosurfaceGrid(origin, c.halfExtent, c.cellSize);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.rows, c.rows);
        EXPECT_EQ(grid.slices, c.slices);
        EXPECT_EQ(grid.step, c.step);
        for (std::size_t axis = 0; axis < 3; ++axis) {
            // The corner is the low corner of the box, subtracted in double and rounded to float
            // once.
            EXPECT_EQ(grid.corner[axis], float(origin[axis] - c.halfExtent[axis]));
        }
    }
}

TEST(IsosurfaceGrid, RejectsBadCellSizesAndHalfExtents) {
    const double nan = std::nan("");
    const Position origin = {0, 0, 0};
    // NaN compares false with everything, so a plain test for values at or below zero would let it
    // through.
    for (double cellSize : {0.0, -0.0, -1.0, nan, std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(makeIsosurfaceGrid(origin, {1, 1, 1}, cellSize), std::invalid_argument) << cellSize;
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        for (double half : {0.0, -2.0, nan}) {
            // One axis is bad at a time, so a check that skips an axis is noticed.
            Position halfExtent = {1, 1, 1};
            halfExtent[axis] = half;
            EXPECT_THROW(makeIsosurfaceGrid(origin, halfExtent, 0.5), std::invalid_argument)
                << axis << " " << half;
        }
    }
}

TEST(IsosurfaceGrid, GridsBeyondSixtyFourBitsFailAsOutOfMemory) {
    const Position origin = {0, 0, 0};
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(makeIsosurfaceGrid(origin, {inf, 1, 1}, 1.0), std::bad_alloc);
    // These sizes are valid numbers but too large to count: 1 / 1e-320 already overflows to
    // infinity, and 2e4 * 2e4 * 2e13 = 8e21 nodes exceed the 64-bit limit of about 1.8e19.
    EXPECT_THROW(makeIsosurfaceGrid(origin, {1e300, 1, 1}, 1.0), std::bad_alloc);
    EXPECT_THROW(makeIsosurfaceGrid(origin, {1, 1, 1}, 1e-320), std::bad_alloc);
    EXPECT_THROW(makeIsosurfaceGrid(origin, {1e9, 1e9, 1}, 0.1), std::bad_alloc);    // slice bytes
    EXPECT_THROW(makeIsosurfaceGrid(origin, {1e3, 1e3, 1e12}, 0.1), std::bad_alloc); // node indices
}

} // namespace
