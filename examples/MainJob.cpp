// The main job: loads the engine build that fits this processor, builds a part model from a toolpath (the
// built-in sample or a text file), extracts its surface band by band and writes it as binary STL.
#include "BandedExtraction.h"
#include "FieldcoreLibrary.h"
#include "PartModelBuilder.h"
#include "SampleToolpath.h"
#include "StlWriter.h"
#include "toolpath/ToolpathReader.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

// kUsage repeats this default and the 2 of kCellsPerHalfHeight as plain text, so a change to
// either constant needs the same change there.
constexpr std::uint64_t kDefaultBands = 8;
constexpr double kCellsPerHalfHeight = 2.0; // default cell size: the smallest half bead height over this

const char* const kUsage =
    "usage: main_job [--toolpath FILE] [--output FILE] [--cell-size MM] [--bands N]\n"
    "                [--engine-dir DIR] [--engine AVX2|AVX|SSE2]\n"
    "  --toolpath FILE   read the toolpath from FILE (default: the built-in sample wall)\n"
    "  --output FILE     the binary STL to write (default: part.stl)\n"
    "  --cell-size MM    grid spacing, rounded down to a power of two (default: smallest half bead height / "
    "2)\n"
    "  --bands N         extract in N horizontal bands, reporting each (default: 8)\n"
    "  --engine-dir DIR  where libFieldcore-<build>.so lies (default: ../lib beside this program)\n"
    "  --engine BUILD    use this engine build instead of the fastest one this processor runs\n";

// cellSize and engine stay empty when not given, because their defaults depend on the finished
// model and on the processor; run() fills them in.
struct Options {
    std::optional<std::string> toolpath;
    std::string output = "part.stl";
    std::optional<double> cellSize;
    std::uint64_t bands = kDefaultBands;
    std::string engineDirectory = MainJob::defaultLibraryDirectory();
    std::optional<MainJob::EngineBuild> engine;
};

// Marks a mistake on the command line. main() answers it with the usage text and status 2, while
// other exceptions give status 1.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Accepts the text only if std::stod consumed all of it: "0.5mm" stops after 3 of 5 characters and
// is refused. The negated comparison also turns away NaN, and isfinite turns away "inf", which
// stod accepts.
double positiveNumber(std::string_view option, const std::string& text) {
    std::size_t used = 0;
    double value = 0.0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        // The assignment never happened, so value is still 0.0. That is what refuses an empty
        // text, where used equals the size.
        used = 0;
    }
    if (used != text.size() || !(value > 0.0) || !std::isfinite(value)) {
        throw UsageError(std::string(option) + " expects a positive number, not '" + text + "'");
    }
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        // From here on each option takes a value. --help is tested earlier because it stands
        // alone, even as the last argument.
        if (i + 1 >= argc) {
            throw UsageError(option.starts_with("--") ? std::string(option) + " needs a value"
                                                      : "unexpected argument '" + std::string(option) + "'");
        }
        const std::string value = argv[++i];
        if (option == "--toolpath") {
            options.toolpath = value;
        } else if (option == "--output") {
            options.output = value;
        } else if (option == "--cell-size") {
            options.cellSize = positiveNumber(option, value);
        } else if (option == "--bands") {
            // Read as a double so that 2.5 is noticed and refused instead of being cut to 2. Zero
            // has already failed in positiveNumber and 0.5 fails the floor test, so the least
            // value is 1; the upper limit keeps the cast exact.
            const double bands = positiveNumber(option, value);
            if (bands != std::floor(bands) || bands > 1e6) {
                throw UsageError("--bands expects a whole number from 1 to 1000000, not '" + value + "'");
            }
            options.bands = static_cast<std::uint64_t>(bands);
        } else if (option == "--engine-dir") {
            options.engineDirectory = value;
        } else if (option == "--engine") {
            try {
                // Rethrown as a UsageError so that a misspelt build ends with the usage and status
                // 2, not as a general failure.
                options.engine = MainJob::buildNamed(value);
            } catch (const std::invalid_argument& error) {
                throw UsageError(error.what());
            }
        } else {
            throw UsageError("unknown option '" + std::string(option) + "'");
        }
    }
    return options;
}

// Each lap() returns the seconds since the previous one, or since construction, and starts the
// next. The steady clock keeps laps from going negative when the system time is adjusted.
class Stopwatch {
public:
    double lap() {
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        return seconds;
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Runs the stages in order and reports the time of most of them. The order of the locals matters:
// engine is declared before storage, model and extractor, so it is destroyed after them and the
// library is unloaded only once the objects made through it are gone.
int run(const Options& options) {
    Stopwatch clock;
    // Read and check the toolpath before anything else, so that a bad file leaves nothing behind.
    const ToolpathText::Toolpath toolpath =
        options.toolpath ? ToolpathText::readToolpathFile(*options.toolpath) : MainJob::sampleToolpath();
    if (toolpath.pointCount() == 0) {
        throw std::runtime_error("the toolpath has no points");
    }
    std::printf("toolpath    %s: %zu runs, %zu points, %zu marks (%.3f s)\n",
                options.toolpath ? options.toolpath->c_str() : "built-in sample wall", toolpath.runs.size(),
                toolpath.pointCount(), toolpath.marks.size(), clock.lap());

    // value_or evaluates its argument first, so bestBuild() runs even when --engine was given.
    const MainJob::FieldcoreLibrary engine(options.engine.value_or(MainJob::bestBuild()),
                                           options.engineDirectory);
    std::printf("engine      Fieldcore-%s from %s, block size %lld (%.3f s)\n",
                MainJob::buildName(engine.build()), engine.path().c_str(),
                static_cast<long long>(engine.getNativeAlignment(Fieldcore::Backend::X64)), clock.lap());

    const std::unique_ptr<IPeloUnknown> storage = MainJob::fillStorage(engine, toolpath);
    std::printf("storage     filled (%.3f s)\n", clock.lap());
    const std::unique_ptr<IPeloUnknown> model = MainJob::finalizeStorage(*storage);
    std::printf("part model  finalized (%.3f s)\n", clock.lap());

    // These three references are views of the model, not owners; they hold only as long as model
    // lives.
    auto& parameters =
        MainJob::requireInterface<IFieldcorePartModelParameters>(*model, "IFieldcorePartModelParameters");
    auto& counts =
        MainJob::requireInterface<IFieldcoreStorageNCICountable>(*model, "IFieldcoreStorageNCICountable");
    auto& memory = MainJob::requireInterface<IFieldcoreStorageAllocationTrackable>(
        *model, "IFieldcoreStorageAllocationTrackable");
    std::printf("counters    %llu points, %llu runs, %llu marks; %llu bytes used of %llu reserved, %llu "
                "reallocations\n",
                static_cast<unsigned long long>(counts.getPointCount()),
                static_cast<unsigned long long>(counts.getRunCount()),
                static_cast<unsigned long long>(counts.getMarkCount()),
                static_cast<unsigned long long>(memory.getUsedBytes()),
                static_cast<unsigned long long>(memory.getReservedBytes()),
                static_cast<unsigned long long>(memory.getReallocationCount()));
    const Fieldcore::BoundingBox box = parameters.getBoundingBox();
    const auto [halfWidth, halfHeight] = parameters.getMinimumHalfSizes();
    std::printf(
        "box         (%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f) mm; smallest half bead %.3f x %.3f mm\n",
        box.min[0], box.min[1], box.min[2], box.max[0], box.max[1], box.max[2], halfWidth, halfHeight);

    // With a smallest half height of 0.1 mm the default is 0.05 mm, which planBands rounds down to
    // the power of two 0.03125 mm.
    const double cellSize = options.cellSize.value_or(halfHeight / kCellsPerHalfHeight);
    // The plan can differ from the request: a smaller cell, or fewer bands when the box has too
    // few slabs. The lines below therefore print the plan's values, not the options.
    const MainJob::BandPlan plan = MainJob::planBands(box, cellSize, options.bands);
    std::printf("grid        cell %g mm, %llu bands of %llu slabs\n", plan.cellSize,
                static_cast<unsigned long long>(plan.bands),
                static_cast<unsigned long long>(plan.slabsPerBand));
    const std::unique_ptr<IFieldcoreIsosurfaceExtractor> extractor = parameters.createIsosurfaceExtractor();
    // A null extractor is turned into an exception here, before it is dereferenced below; main()
    // then reports it with status 1.
    if (!extractor) {
        throw std::bad_alloc();
    }
    // Drops the time spent on the counters, the plan and creating the extractor, so that the mesh
    // line times the extraction alone.
    clock.lap();
    const TriangleMesh mesh =
        MainJob::extractInBands(*extractor, plan, [&](std::uint64_t done, const TriangleMesh& soFar) {
            // done counts finished bands, so bandBottom(done), the bottom of the band after them,
            // is the height reached. After 3 bands of 5 slabs with 0.5 mm cells that is 7.5 mm
            // above the grid's lowest node.
            std::printf("extracting  band %llu/%llu, z up to %.3f mm: %zu triangles so far\n",
                        static_cast<unsigned long long>(done), static_cast<unsigned long long>(plan.bands),
                        plan.bandBottom(done), soFar.triangles.size());
            // Output to a pipe or file is normally buffered in blocks; without the flush the
            // progress lines would arrive together at the end.
            std::fflush(stdout);
        });
    std::printf("mesh        %zu vertices, %zu triangles (%.3f s)\n", mesh.vertices.size(),
                mesh.triangles.size(), clock.lap());

    // The output path is first touched here, so a failure in an earlier stage leaves an existing
    // file as it was.
    MainJob::writeBinaryStl(options.output, mesh);
    std::printf("written     %s, %ju bytes (%.3f s)\n", options.output.c_str(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(options.output)), clock.lap());
    return 0;
}

} // namespace

// parseOptions is called inside the try so that its errors are reported too. UsageError must be
// caught first: it derives from std::exception, and the general handler would otherwise take it
// and return 1.
int main(int argc, char** argv) {
    try {
        return run(parseOptions(argc, argv));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "main_job: %s\n%s", error.what(), kUsage);
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "main_job: error: %s\n", error.what());
        return 1;
    }
}
