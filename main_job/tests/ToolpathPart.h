// A toolpath's part model in one engine build, with its extractor; released in the right order.
#pragma once

#include "BandedExtraction.h"
#include "FieldcoreLibrary.h"
#include "PartModelBuilder.h"
#include "toolpath/ToolpathReader.h"

#include <memory>

// Fills the engine's storage from a toolpath, finalizes it into a model and takes the extractor
// from the model's parameters interface, so an instance is ready for extract() once constructed.
// Members are destroyed in reverse order of declaration: extractor, then model, then engine. Keep
// that order when adding or moving one.
struct ToolpathPart {
    ToolpathPart(MainJob::EngineBuild build, const ToolpathText::Toolpath& toolpath)
        : engine(build, FIELDCORE_LIBRARY_DIR) {
        const std::unique_ptr<IPeloUnknown> storage = MainJob::fillStorage(engine, toolpath);
        model = MainJob::finalizeStorage(*storage);
        parameters = &MainJob::requireInterface<IFieldcorePartModelParameters>(
            *model, "IFieldcorePartModelParameters");
        extractor = parameters->createIsosurfaceExtractor();
    }

    MainJob::BandPlan plan(double cellSize, std::uint64_t bands) const {
        return MainJob::planBands(parameters->getBoundingBox(), cellSize, bands);
    }
    // The bands' meshes one after another, unwelded: their shared planes meet in vertices at equal positions.
    TriangleMesh extract(double cellSize, std::uint64_t bands) {
        TriangleMesh whole;
        MainJob::extractInBands(*extractor, plan(cellSize, bands), [&](std::uint64_t, TriangleMesh&& band) {
            // Read before the insert, so it is the number of vertices from earlier bands: after a
            // band of 100 vertices, the next band's triangle {0, 1, 2} becomes {100, 101, 102}.
            const std::uint64_t offset = whole.vertices.size();
            whole.vertices.insert(whole.vertices.end(), band.vertices.begin(), band.vertices.end());
            for (const auto& triangle : band.triangles) {
                whole.triangles.push_back({triangle[0] + offset, triangle[1] + offset, triangle[2] + offset});
            }
        });
        return whole;
    }

    MainJob::FieldcoreLibrary engine;
    std::unique_ptr<IPeloUnknown> model;
    // Not owned: it points at an interface of the object model holds, so it is valid no longer
    // than model.
    IFieldcorePartModelParameters* parameters = nullptr;
    std::unique_ptr<IFieldcoreIsosurfaceExtractor> extractor;
};
