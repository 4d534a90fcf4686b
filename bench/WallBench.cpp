// The closed 40 x 20 mm wall of a round 1 mm bead, 231 points a layer, 1 mm pitch, at 30, 120 and 300 layers,
// and a solid block of raster infill of five million points: plain (every point meets every segment) against
// culled reductions for one slice on the caller's thread (evaluateSlice), one slice on the pool, and whole
// extractions. Arguments: layers, cells per millimetre, culled (1) or plain (0). The plain extraction is not
// run: a slice on the pool times the number of slices, plus the culled run's meshing, stands for it.
#include "DistanceKernel.h"
#include "PartModelParametersX64AoSoA.h"
#include "TetrahedraMesher.h"
#include "WallToolpath.h"

#include "Fieldcore/Fieldcore.h"
#include "PartGrid.h"
#include "TimedExtraction.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

constexpr double kMargin = 0.5; // mm of free space around the part's bounding box

struct Model {
    std::unique_ptr<IPeloUnknown> root;
    Fieldcore::CpuPartModel* model = nullptr;
    Fieldcore::SegmentArrays plain;

    explicit Model(std::unique_ptr<IPeloUnknown> built)
        : root(std::move(built)), model(&static_cast<Fieldcore::CpuPartModel&>(
                                      *Fieldcore::query<IFieldcorePartModelParameters>(*root))),
          plain(model->segments()) {
        plain.bounds = nullptr;
    }

    const Fieldcore::SegmentArrays& segments(bool culled) const { return culled ? model->segments() : plain; }

    Fieldcore::IsosurfaceGrid grid(double cellSize) const {
        return FieldcoreBench::gridAroundPart(*model, kMargin, cellSize);
    }
};

const Model& wall(std::uint64_t layers) {
    static std::map<std::uint64_t, std::unique_ptr<Model>> walls;
    auto& entry = walls[layers];
    if (!entry) {
        FieldcoreTest::WallShape shape;
        shape.layers = layers;
        entry = std::make_unique<Model>(FieldcoreTest::buildWallModel(shape));
    }
    return *entry;
}

// A 100 x 100 mm block of 1 mm raster lines, points 0.5 mm apart, layers alternating in direction, 1 mm
// pitch: 101 lines of 201 points a layer, 248 layers: 5,034,648 points.
const Model& rasterBlock() {
    static const Model block([] {
        const std::unique_ptr<IPeloUnknown> storage =
            Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend::X64, 5'100'000);
        auto* runs = Fieldcore::query<IFieldcoreStorage>(*storage);
        Fieldcore::RunParameters parameters{};
        parameters.width = 1.3;
        parameters.height = 1.0;
        std::vector<Fieldcore::ToolpathPoint> points;
        for (int layer = 0; layer < 248; ++layer) {
            points.clear();
            for (int line = 0; line <= 100; ++line) {
                for (int n = 0; n <= 200; ++n) {
                    const double along = line % 2 == 0 ? 0.5 * n : 100 - 0.5 * n;
                    Fieldcore::ToolpathPoint p{};
                    p.position = layer % 2 == 0 ? Fieldcore::Vector3{along, double(line), 0.8 * layer}
                                                : Fieldcore::Vector3{double(line), along, 0.8 * layer};
                    p.heightAxis = {0, 0, 1};
                    points.push_back(p);
                }
            }
            runs->appendRun(Fieldcore::ToolpathRun{points, &parameters});
        }
        return Fieldcore::query<IFieldcoreStorageFinalizable>(*storage)->finalize();
    }());
    return block;
}

const Model& modelOf(std::int64_t layers) {
    return layers == 0 ? rasterBlock() : wall(std::uint64_t(layers));
}

void report(benchmark::State& state, const Fieldcore::IsosurfaceGrid& grid, std::uint64_t nodes) {
    state.counters["nodes"] = double(nodes);
    state.counters["slices"] = double(grid.slices);
    state.counters["nodes_per_second"] =
        benchmark::Counter(double(nodes), benchmark::Counter::kIsIterationInvariantRate);
}

// One slice at mid-height through evaluateSlice's grid on the caller's thread.
void BM_WallEvaluateSlice(benchmark::State& state) {
    const Model& m = modelOf(state.range(0));
    const Fieldcore::IsosurfaceGrid grid = m.grid(1.0 / double(state.range(1)));
    const bool culled = state.range(2) != 0;
    // The plain path gets a few rows only; rates compare.
    const std::uint64_t rows = culled ? grid.rows : std::min<std::uint64_t>(grid.rows, 4);
    std::vector<float> output(grid.columns * rows);
    const double centre[2] = {grid.corner[0] + grid.step, grid.corner[1] + grid.step};
    const double z = grid.corner[2] + grid.step * double(grid.slices / 2);
    for (auto _ : state) {
        Fieldcore::evaluateSliceGrid(m.segments(culled), output.data(), grid.columns, rows, z, grid.step,
                                     centre);
        benchmark::DoNotOptimize(output.data());
    }
    report(state, grid, grid.columns * rows);
}

// One slice at mid-height on the pool.
void BM_WallPoolSlice(benchmark::State& state) {
    const Model& m = modelOf(state.range(0));
    const Fieldcore::IsosurfaceGrid grid = m.grid(1.0 / double(state.range(1)));
    const bool culled = state.range(2) != 0;
    // The plain path gets two rows per thread only; rates compare.
    const std::uint64_t rows =
        culled ? grid.rows : std::min<std::uint64_t>(grid.rows, 2 * (m.model->pool().workerCount() + 1));
    std::vector<float> output(grid.columns * rows);
    const float corner[3] = {grid.corner[0], grid.corner[1],
                             grid.corner[2] + grid.step * float(grid.slices / 2)};
    for (auto _ : state) {
        m.model->pool().submit(&m.segments(culled), grid.columns, rows, output.data(), grid.step, corner);
        m.model->pool().wait();
        benchmark::DoNotOptimize(output.data());
    }
    report(state, grid, grid.columns * rows);
}

// The whole extraction, culled, with the shares of evaluation and meshing and the busy share of the pool's
// threads; the third argument is 0 for every node evaluated and meshing in one band (the single sweep), 1
// for every node evaluated and the extractor's bands on the pool, 2 for tiles away from the surface
// unevaluated and bands on the pool in jobs apart from the slices', 3 for the extractor itself (the same,
// with each slice evaluated in the jobs that mesh the slab below it; its evaluation is not timed apart).
void BM_WallExtract(benchmark::State& state) {
    const Model& m = modelOf(state.range(0));
    const Fieldcore::IsosurfaceGrid grid = m.grid(1.0 / double(state.range(1)));
    FieldcoreBench::ExtractionTimes times;
    std::size_t triangles = 0;
    for (auto _ : state) {
        const TriangleMesh mesh = state.range(2) == 3
                                      ? FieldcoreBench::extractOnPoolTimed(*m.model, grid, times)
                                      : FieldcoreBench::extractTimed(*m.model, grid, state.range(2) == 2,
                                                                     state.range(2) != 0, times);
        triangles = mesh.triangles.size();
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    report(state, grid, grid.columns * grid.rows * grid.slices);
    state.counters["triangles"] = double(triangles);
    state.counters["evaluation_s"] = times.evaluationSeconds / double(state.iterations());
    state.counters["meshing_s"] = (times.totalSeconds - times.evaluationSeconds) / double(state.iterations());
    state.counters["busy_fraction"] = times.busyFraction();
}

} // namespace

// Layers (0: the raster block), cells per millimetre, culled.
BENCHMARK(BM_WallEvaluateSlice)
    ->ArgsProduct({{30, 120, 300}, {4, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WallPoolSlice)
    ->ArgsProduct({{30, 120, 300}, {4, 8}, {0, 1}})
    ->Args({0, 4, 0})
    ->Args({0, 4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WallExtract)
    ->ArgsProduct({{30, 120, 300}, {4, 8}, {0, 1, 2, 3}})
    ->Args({0, 4, 2})
    ->Args({0, 4, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
