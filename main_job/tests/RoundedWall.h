// A wall of round beads (width = height = 1, centred on the points) around a 40 x 20 mm rectangle with 3 mm
// corner radii, a point about every 0.5 mm, layers 1 mm apart; each layer one closed run. Its bead faces
// and layer planes cross the grid at round coordinates and along arcs.
#pragma once

#include "toolpath/ToolpathReader.h"

#include <cmath>
#include <cstdint>
#include <numbers>

inline ToolpathText::Toolpath roundedWall(std::uint64_t layers) {
    constexpr double kLength = 40.0, kDepth = 20.0, kRadius = 3.0, kSpacing = 0.5;
    const double straightX = kLength - 2 * kRadius, straightY = kDepth - 2 * kRadius;
    const double arc = std::numbers::pi / 2 * kRadius;
    const double perimeter = 2 * (straightX + straightY) + 4 * arc;
    const auto points = static_cast<std::uint64_t>(std::round(perimeter / kSpacing));
    // Counter-clockwise from (r, 0): each side, then the quarter arc after it around its centre.
    const double sides[4] = {straightX, straightY, straightX, straightY};
    const double starts[4][2] = {
        {kRadius, 0}, {kLength, kRadius}, {kLength - kRadius, kDepth}, {0, kDepth - kRadius}};
    const double directions[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const double centres[4][2] = {{kLength - kRadius, kRadius},
                                  {kLength - kRadius, kDepth - kRadius},
                                  {kRadius, kDepth - kRadius},
                                  {kRadius, kRadius}};
    ToolpathText::Toolpath toolpath;
    for (std::uint64_t layer = 0; layer < layers; ++layer) {
        ToolpathText::Run& run = toolpath.runs.emplace_back();
        run.parameters.width = 1.0;
        run.parameters.height = 1.0;
        run.parameters.heightOffset = 0.5;
        for (std::uint64_t n = 0; n <= points; ++n) {
            double s = perimeter * static_cast<double>(n % points) / static_cast<double>(points);
            double x = 0, y = 0;
            for (int side = 0; side < 4; ++side) {
                if (s <= sides[side]) {
                    x = starts[side][0] + s * directions[side][0];
                    y = starts[side][1] + s * directions[side][1];
                    break;
                }
                s -= sides[side];
                if (s <= arc || side == 3) {
                    const double angle = (side - 1) * std::numbers::pi / 2 + std::min(s, arc) / kRadius;
                    x = centres[side][0] + kRadius * std::cos(angle);
                    y = centres[side][1] + kRadius * std::sin(angle);
                    break;
                }
                s -= arc;
            }
            Fieldcore::ToolpathPoint point{};
            point.position = {x, y, static_cast<double>(layer)};
            point.heightAxis = {0, 0, 1};
            run.points.push_back(point);
        }
    }
    return toolpath;
}
