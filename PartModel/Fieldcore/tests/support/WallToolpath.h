// A closed rectangular wall built in code for tests and benchmarks: every layer one run of a closed loop
// around a 40 x 20 mm rectangle (its last point repeats its first), layers one pitch apart, height axes
// vertical.
#pragma once

#include "Fieldcore/Fieldcore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace FieldcoreTest {

struct WallShape {
    std::uint64_t layers = 30;
    std::uint64_t pointsPerLoop = 231; // the closing point included
    double width = 1.0;
    double height = 1.0;
    double pitch = 1.0;
    std::array<double, 3> origin{};
};

// The points of one layer's loop, evenly spaced along the perimeter.
inline std::vector<Fieldcore::ToolpathPoint> wallLoop(const WallShape& shape, double z) {
    constexpr double kLength = 40.0, kDepth = 20.0;
    const double perimeter = 2 * (kLength + kDepth);
    const std::uint64_t distinct = shape.pointsPerLoop - 1;
    std::vector<Fieldcore::ToolpathPoint> points;
    for (std::uint64_t i = 0; i <= distinct; ++i) {
        double s = perimeter * static_cast<double>(i % distinct) / static_cast<double>(distinct);
        double x = 0, y = 0;
        if (s < kLength) {
            x = s;
        } else if ((s -= kLength) < kDepth) {
            x = kLength, y = s;
        } else if ((s -= kDepth) < kLength) {
            x = kLength - s, y = kDepth;
        } else {
            y = kDepth - (s - kLength);
        }
        Fieldcore::ToolpathPoint point{};
        point.position = {shape.origin[0] + x, shape.origin[1] + y, shape.origin[2] + z};
        point.heightAxis = {0, 0, 1};
        points.push_back(point);
    }
    return points;
}

// The finalized part model of the wall, at its root view.
inline std::unique_ptr<IPeloUnknown> buildWallModel(const WallShape& shape) {
    const std::unique_ptr<IPeloUnknown> storage =
        Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend::X64, 0);
    auto* runs = Fieldcore::query<IFieldcoreStorage>(*storage);
    Fieldcore::RunParameters parameters{};
    parameters.width = shape.width;
    parameters.height = shape.height;
    for (std::uint64_t layer = 0; layer < shape.layers; ++layer) {
        const std::vector<Fieldcore::ToolpathPoint> points =
            wallLoop(shape, shape.pitch * static_cast<double>(layer));
        runs->appendRun(Fieldcore::ToolpathRun{points, &parameters});
    }
    return Fieldcore::query<IFieldcoreStorageFinalizable>(*storage)->finalize();
}

} // namespace FieldcoreTest
