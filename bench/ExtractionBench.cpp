// Extraction of the main job's sample wall at four cell sizes on one engine build's part model: wall time per
// extraction, the shares spent evaluating slices and meshing, the pool's busy share, and cells meshed per
// second.
#include "PartModelParametersX64AoSoA.h"
#include "SampleToolpath.h"
#include "TetrahedraMesher.h"

#include "Fieldcore/Fieldcore.h"
#include "PartGrid.h"
#include "TimedExtraction.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr double kMargin = 0.5; // mm of free space around the sample's bounding box

struct SampleModel {
    SampleModel() {
        const ToolpathText::Toolpath toolpath = MainJob::sampleToolpath();
        const std::unique_ptr<IPeloUnknown> storage =
            Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend::X64, 0);
        auto* runs = Fieldcore::query<IFieldcoreStorage>(*storage);
        for (const ToolpathText::Run& run : toolpath.runs) {
            runs->appendRun(Fieldcore::ToolpathRun{run.points, &run.parameters});
        }
        model = Fieldcore::query<IFieldcoreStorageFinalizable>(*storage)->finalize();
        parameters = Fieldcore::query<IFieldcorePartModelParameters>(*model);
    }

    Fieldcore::IsosurfaceGrid grid(double cellSize) const {
        return FieldcoreBench::gridAroundPart(*parameters, kMargin, cellSize);
    }

    std::unique_ptr<IPeloUnknown> model;
    IFieldcorePartModelParameters* parameters = nullptr;
};

// The extractor's own loop, with the time spent in the pool's slice jobs measured apart and the busy share of
// the pool's threads. The second argument is 0 for every node evaluated and meshing in one band on this
// thread, 1 for tiles away from the surface unevaluated and bands on the pool in jobs apart from the slices',
// 2 for the extractor itself (the same, each slice evaluated in the jobs that mesh the slab below it; its
// evaluation is not timed apart, so its shares read 0 and 1).
void BM_ExtractSample(benchmark::State& state) {
    static const SampleModel sample;
    const double cellSize = 1.0 / static_cast<double>(state.range(0));
    const Fieldcore::IsosurfaceGrid grid = sample.grid(cellSize);
    auto& model = *static_cast<Fieldcore::CpuPartModel*>(sample.parameters);
    const bool pooled = state.range(1) != 0;
    FieldcoreBench::ExtractionTimes times;
    std::size_t triangles = 0;
    for (auto _ : state) {
        const TriangleMesh mesh = state.range(1) == 2
                                      ? FieldcoreBench::extractOnPoolTimed(model, grid, times)
                                      : FieldcoreBench::extractTimed(model, grid, pooled, pooled, times);
        triangles = mesh.triangles.size();
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    const double cells = static_cast<double>((grid.columns - 1) * (grid.rows - 1) * (grid.slices - 1));
    state.counters["cells"] = cells;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["evaluation_share"] = times.evaluationShare();
    state.counters["meshing_share"] = 1.0 - times.evaluationShare();
    state.counters["busy_fraction"] = times.busyFraction();
    state.counters["cells_per_second"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// Cells per millimetre (cell sizes 0.5 to 0.0625 mm), the plain single sweep, the separate jobs or the
// extractor.
BENCHMARK(BM_ExtractSample)
    ->ArgsProduct({{2, 4, 8, 16}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
