#include "SampleToolpath.h"

#include <array>

namespace MainJob {

namespace {

struct Operation {
    int layers;
    double width;
    double height;
};

constexpr double kWallLength = 40.0; // mm, along x
constexpr double kWallDepth = 20.0;  // mm, along y
constexpr int kPointsPerSide = 4;    // a layer's corner and the points between it and the next corner
constexpr std::array<Operation, 2> kOperations = {{{4, 2.4, 1.0}, {3, 1.6, 0.6}}};
constexpr double kLayerPitch = 0.85; // of the bead height: each layer sinks into the one below, as deposited
constexpr double kBaseHeight = 0.1;  // mm, of the first layer's toolpath

void addLayer(ToolpathText::Toolpath& toolpath, const Operation& operation, double z) {
    ToolpathText::Run run;
    run.parameters.width = operation.width;
    run.parameters.height = operation.height;
    const std::array<std::array<double, 2>, 5> corners = {
        {{0, 0}, {kWallLength, 0}, {kWallLength, kWallDepth}, {0, kWallDepth}, {0, 0}}};
    for (std::size_t side = 0; side + 1 < corners.size(); ++side) {
        for (int n = 0; n < kPointsPerSide; ++n) {
            const double t = double(n) / kPointsPerSide;
            Fieldcore::ToolpathPoint point{};
            point.position = {corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                              corners[side][1] + t * (corners[side + 1][1] - corners[side][1]), z};
            point.heightAxis = {0, 0, 1};
            run.points.push_back(point);
        }
    }
    run.points.push_back(run.points.front()); // the layer closes where it began
    toolpath.runs.push_back(std::move(run));
}

} // namespace

ToolpathText::Toolpath sampleToolpath() {
    ToolpathText::Toolpath toolpath;
    double z = kBaseHeight;
    for (const Operation& operation : kOperations) {
        if (!toolpath.runs.empty()) {
            toolpath.marks.push_back(toolpath.runs.size());
        }
        for (int layer = 0; layer < operation.layers; ++layer) {
            addLayer(toolpath, operation, z);
            z += kLayerPitch * operation.height;
        }
    }
    return toolpath;
}

} // namespace MainJob
