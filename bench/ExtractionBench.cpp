// Extraction of the main job's sample wall at three cell sizes on the AVX2 build's part model: wall time per
// extraction, the shares spent evaluating slices on the pool and meshing on the caller's thread, and cells
// meshed per second.
#include "PartModelParametersX64AoSoA.h"
#include "SampleToolpath.h"
#include "TetrahedraMesher.h"

#include "Fieldcore/Fieldcore.h"
#include "PartGrid.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// The extractor's own loop, with the time spent in the pool's slice jobs measured apart.
void BM_ExtractSample(benchmark::State& state) {
    static const SampleModel sample;
    const double cellSize = 1.0 / static_cast<double>(state.range(0));
    const Fieldcore::IsosurfaceGrid grid = sample.grid(cellSize);
    auto& model = *static_cast<Fieldcore::CpuPartModel*>(sample.parameters);
    double evaluationSeconds = 0.0;
    double totalSeconds = 0.0;
    std::size_t triangles = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const TriangleMesh mesh = Fieldcore::extractIsosurface(grid, [&](float* output,
                                                                         const std::array<float, 3>& corner) {
            const auto submitted = std::chrono::steady_clock::now();
            model.pool().submit(&model.segments(), grid.columns, grid.rows, output, grid.step, corner.data());
            model.pool().wait();
            evaluationSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - submitted).count();
        });
        totalSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        triangles = mesh.triangles.size();
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    const double cells = static_cast<double>((grid.columns - 1) * (grid.rows - 1) * (grid.slices - 1));
    state.counters["cells"] = cells;
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["evaluation_share"] = evaluationSeconds / totalSeconds;
    state.counters["meshing_share"] = 1.0 - evaluationSeconds / totalSeconds;
    state.counters["cells_per_second"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// Cells per millimetre: cell sizes 0.5, 0.25 and 0.125 mm.
BENCHMARK(BM_ExtractSample)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
