/*
 * Hands a parsed toolpath to the engine: fillStorage sizes a storage, then appends runs and
 * boundary marks interleaved in order, and finalizeStorage turns the filled storage into the
 * model.
 */
#include "PartModelBuilder.h"

namespace MainJob {

std::unique_ptr<IPeloUnknown> fillStorage(const FieldcoreLibrary& engine,
                                          const ToolpathText::Toolpath& toolpath) {
    // The storage pads every run to whole blocks; room for all of them spares it any growth.
    const auto block = static_cast<std::size_t>(engine.getNativeAlignment(Fieldcore::Backend::X64));
    std::size_t capacity = 0;
    for (const ToolpathText::Run& run : toolpath.runs) {
        // Rounds each run up to whole blocks: with a block of 4, 5 points take 8 places.
        capacity += (run.points.size() + block - 1) / block * block;
    }
    std::unique_ptr<IPeloUnknown> storage =
        engine.createPlatformSpecificStorage(Fieldcore::Backend::X64, static_cast<std::int64_t>(capacity));
    auto& runs = requireInterface<IFieldcoreStorage>(*storage, "IFieldcoreStorage");
    std::size_t nextMark = 0;
    const auto markUpTo = [&](std::size_t runCount) {
        // A mark is the number of runs before it, and marks must ascend because nextMark only
        // moves forward. A mark of 4 is sent just before runs[4].
        for (; nextMark < toolpath.marks.size() && toolpath.marks[nextMark] <= runCount; ++nextMark) {
            runs.markBoundary();
        }
    };
    for (std::size_t r = 0; r < toolpath.runs.size(); ++r) {
        markUpTo(r);
        runs.appendRun(Fieldcore::ToolpathRun{toolpath.runs[r].points, &toolpath.runs[r].parameters});
    }
    // Sends marks that follow the last run, which the loop never reaches.
    markUpTo(toolpath.runs.size());
    return storage;
}

std::unique_ptr<IPeloUnknown> finalizeStorage(IPeloUnknown& storage) {
    return requireInterface<IFieldcoreStorageFinalizable>(storage, "IFieldcoreStorageFinalizable").finalize();
}

} // namespace MainJob
