// A toolpath's part with what the job's estimate knows of it: its facts and its surface sampled for a cell.
#pragma once

#include "JobEstimate.h"
#include "ToolpathPart.h"

struct EstimatedPart : ToolpathPart {
    EstimatedPart(const ToolpathText::Toolpath& toolpath, double cellSize)
        : ToolpathPart(MainJob::bestBuild(), toolpath), box(parameters->getBoundingBox()) {
        coarsest = MainJob::coarsestUsefulCell(parameters->getMinimumHalfSizes().second);
        auto& memory = MainJob::requireInterface<IFieldcoreStorageAllocationTrackable>(*model, "memory");
        facts = MainJob::partFacts(
            toolpath, memory.getReservedBytes(),
            static_cast<std::uint64_t>(engine.getNativeAlignment(Fieldcore::Backend::X64)));
        facts.surface =
            MainJob::sampleSurface(*extractor, box, MainJob::sampleCellSize(box, cellSize, coarsest));
    }
    MainJob::JobEstimate estimate(const MainJob::BandPlan& plan) const {
        return MainJob::estimateJob(facts, plan);
    }

    Fieldcore::BoundingBox box;
    double coarsest = 0.0;
    MainJob::PartFacts facts;
};
