// The main job: loads the engine build that fits this processor, builds a part model from a toolpath (the
// built-in sample or a text file), extracts its surface band by band and writes it as binary STL.
#include "BandedExtraction.h"
#include "FieldcoreLibrary.h"
#include "JobEstimate.h"
#include "LeadingNumber.h"
#include "MemoryLimit.h"
#include "PartModelBuilder.h"
#include "ReplacingFile.h"
#include "SampleToolpath.h"
#include "StlWriter.h"
#include "toolpath/ToolpathReader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Only a starting count: planBands may return fewer where the grid has too few cells in height,
// and planToFit takes more when a band's mesh would not fit the memory. kUsage repeats the number
// as text, so change both together.
constexpr std::uint64_t kDefaultBands = 8;
// A smallest half height of 0.1 mm asks for 0.05 mm, which the rounding promised in the usage text
// turns into 0.03125 mm, so beads get at least two cells across their half height.
constexpr double kCellsPerHalfHeight = 2.0; // default cell size: the smallest half bead height over this

// Goes to stdout for --help and to stderr after a UsageError. The defaults stand here as literals
// and must follow kDefaultBands, kCellsPerHalfHeight and the initialisers of Options.
const char* const kUsage =
    "usage: main_job [--toolpath FILE] [--output FILE] [--cell-size MM] [--bands N]\n"
    "                [--max-memory BYTES] [--engine-dir DIR] [--engine AVX2|AVX|SSE2]\n"
    "  --toolpath FILE   read the toolpath from FILE (default: the built-in sample wall)\n"
    "  --output FILE     the binary STL to write (default: part.stl)\n"
    "  --cell-size MM    grid spacing, rounded down to a power of two (default: smallest half bead height / "
    "2)\n"
    "  --bands N         extract in N horizontal bands, reporting each (default: 8)\n"
    "  --max-memory B    refuse jobs estimated to need more (512M, 4G; default: what the machine has free)\n"
    "  --engine-dir DIR  where libFieldcore-<build>.so lies (default: ../lib beside this program)\n"
    "  --engine BUILD    use this engine build instead of the fastest one this processor runs\n";

// Every option but --help takes a value.
constexpr std::string_view kValueOptions[] = {"--toolpath",   "--output",     "--cell-size", "--bands",
                                              "--max-memory", "--engine-dir", "--engine"};

// An empty optional means the option was not given. run() fills the gap, because several defaults
// depend on what is known only later: the cell size on the finished part model, the engine on the
// processor, the memory limit on the machine.
struct Options {
    std::optional<std::string> toolpath;
    std::string output = "part.stl";
    std::optional<double> cellSize;
    std::optional<std::uint64_t> bands;
    std::optional<std::uint64_t> maxMemory;
    // Worked out whenever an Options is made, so before the arguments are read and even when
    // --engine-dir then replaces it.
    std::string engineDirectory = MainJob::defaultLibraryDirectory();
    std::optional<MainJob::EngineBuild> engine;
};

// Marks errors in the command line, which main() answers with the usage text and exit code 2. It
// is also a std::exception, so its handler has to stand before the general one.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Accepts the text only if the number takes up all of it: "0.1mm" uses 3 of 5 characters and is
// refused. Text without a number comes back as 0 and fails the sign test, which also covers the
// empty string, where the used count and the length agree at 0.
double positiveNumber(std::string_view option, const std::string& text) {
    std::size_t used = 0;
    const double value = MainJob::leadingNumber(text, used);
    // Written as !(value > 0.0) rather than value <= 0.0 so that NaN, for which every ordered
    // comparison is false, is refused too. Infinity passes that test and needs its own.
    if (used != text.size() || !(value > 0.0) || !std::isfinite(value)) {
        throw UsageError(std::string(option) + " expects a positive number, not '" + text + "'");
    }
    return value;
}

// Options and values are separate arguments, so "--bands=4" is an unknown option. When an option
// is repeated the last value wins. Each error is thrown at the first argument that causes it.
Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Ends the program on the spot: arguments after it are not looked at, while a mistake
        // before it has already thrown.
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        // Tested before a value is asked for, so a misspelt option at the end of the line is
        // reported as unknown and not as lacking a value. A name added to kValueOptions also needs
        // a branch below, or its value is taken and silently dropped.
        if (std::ranges::find(kValueOptions, option) == std::end(kValueOptions)) {
            throw UsageError(option.starts_with("-") ? "unknown option '" + std::string(option) + "'"
                                                     : "unexpected argument '" + std::string(option) + "'");
        }
        if (i + 1 >= argc) {
            throw UsageError(std::string(option) + " needs a value");
        }
        // Takes the next argument whatever it looks like, even one starting with a dash, and moves
        // i past it so that the loop does not read it as an option.
        const std::string value = argv[++i];
        if (option == "--toolpath") {
            options.toolpath = value;
        } else if (option == "--output") {
            options.output = value;
        } else if (option == "--cell-size") {
            options.cellSize = positiveNumber(option, value);
        } else if (option == "--bands") {
            const double bands = positiveNumber(option, value);
            // positiveNumber has already refused zero and below, so whole numbers from 1 up
            // remain. The upper bound keeps the conversion to an integer exact. "1e3" is accepted
            // as 1000, and 2.5 is refused.
            if (bands != std::floor(bands) || bands > 1e6) {
                throw UsageError("--bands expects a whole number from 1 to 1000000, not '" + value + "'");
            }
            options.bands = static_cast<std::uint64_t>(bands);
        } else if (option == "--max-memory") {
            try {
                options.maxMemory = MainJob::parseByteAmount(value);
            } catch (const std::invalid_argument& error) {
                // Turned into a UsageError so that a malformed amount ends with the usage text and
                // exit code 2, not as a failed job. The same holds for an unknown build name
                // below.
                throw UsageError("--max-memory " + std::string(error.what()));
            }
        } else if (option == "--engine-dir") {
            options.engineDirectory = value;
        } else if (option == "--engine") {
            try {
                options.engine = MainJob::buildNamed(value);
            } catch (const std::invalid_argument& error) {
                throw UsageError(error.what());
            }
        }
    }
    return options;
}

// Each lap runs from the end of the one before, or from construction, so the times printed after
// the steps follow on from each other. The steady clock keeps them right when the system time is
// changed.
class Stopwatch {
public:
    double lap() {
        // Read once and used both as the end of this lap and the start of the next, so no time
        // falls between two laps.
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        return seconds;
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Runs the step; an allocation failure in it becomes a message saying what was being allocated, how large.
template <class Step> auto allocating(const std::string& what, double bytes, Step&& step) {
    try {
        // Returning the call directly serves steps with a result, such as a unique_ptr, as well as
        // steps that return nothing, such as the extraction.
        return step();
    } catch (const std::bad_alloc&) {
        // Only std::bad_alloc is translated; other exceptions from the step pass through
        // unchanged. The byte count is the caller's estimate and serves this message alone.
        throw std::runtime_error("out of memory " + what + " (about " + MainJob::formatBytes(bytes) + ")");
    }
}

// The engine's bytes per element: the storage's four vectors and run values; the part model adds its eight
// point arrays and seven segment arrays.
constexpr double kStorageBytesPerPoint = 4 * 12 + 12;
// Comes to 2 * 76 + 60 = 212 bytes an element, so a million elements are reported as about 212
// million bytes. It only feeds the out-of-memory message; the memory estimate uses PartFacts
// instead.
constexpr double kPartModelBytesPerPoint = 2 * 76 + kStorageBytesPerPoint;

// Chooses between the two causes by the segment count. Comparing a double with 0.0 is exact here,
// since partFacts only ever adds 1.0 or 0.0 to it.
std::string explainEmptyMesh(const MainJob::JobEstimate& estimate, double cellSize) {
    if (estimate.segmentsWithLength == 0.0) {
        return "the mesh is empty: no segment has a length (a run needs two points at different positions)";
    }
    char cell[32];
    std::snprintf(cell, sizeof(cell), "%g", cellSize);
    return "the mesh is empty: no grid node lies inside a bead (beads thinner than the " + std::string(cell) +
           " mm cell, or the part outside the extraction box)";
}

// So that the user sees where the STL went, wherever the job was started from.
std::string fullPath(const std::string& path) {
    // With an error code the call does not throw. If the full path cannot be worked out, the path
    // is shown as the user typed it, which is enough because the result is only printed.
    std::error_code unknown;
    const std::filesystem::path full = std::filesystem::absolute(path, unknown);
    return unknown ? path : full.lexically_normal().string();
}

// Goes from cheap checks to costly work: output path, toolpath, engine, storage, part model,
// memory estimate, and only then the extraction. Each failure is thrown and left to main() to
// report, so a return means that the STL was committed. The order of the local objects matters as
// well, because they are destroyed in reverse.
int run(const Options& options) {
    Stopwatch clock;
    // Fail on what can be checked at once before any work: the output path, then the toolpath.
    MainJob::checkOutputPath(options.output);
    const std::string outputPath = fullPath(options.output);
    // The largest file the reader accepts stands in where no size can be asked for, as with a pipe
    // or the built-in sample. The figure is only used in the out-of-memory message.
    double toolpathBytes = static_cast<double>(ToolpathText::kMaxFileBytes);
    std::error_code noSize;
    // The error code keeps a missing or unreadable file from throwing here, so that
    // readToolpathFile is the one to report it.
    if (options.toolpath && std::filesystem::is_regular_file(*options.toolpath, noSize)) {
        toolpathBytes = static_cast<double>(std::filesystem::file_size(*options.toolpath, noSize));
    }
    const ToolpathText::Toolpath toolpath = allocating("reading the toolpath", 2 * toolpathBytes, [&] {
        return options.toolpath ? ToolpathText::readToolpathFile(*options.toolpath)
                                : MainJob::sampleToolpath();
    });
    // Stops before the engine is loaded. A toolpath whose runs have a single point each still
    // passes; it has no segments and ends in the message of explainEmptyMesh.
    if (toolpath.pointCount() == 0) {
        throw std::runtime_error("the toolpath has no points");
    }
    std::printf("toolpath    %s: %zu runs, %zu points, %zu marks (%.3f s)\n",
                options.toolpath ? options.toolpath->c_str() : "built-in sample wall", toolpath.runs.size(),
                toolpath.pointCount(), toolpath.marks.size(), clock.lap());

    // Declared before storage, model and extractor so that it is destroyed after them, also when
    // an exception unwinds run(). Moving it below them would unload the library while its objects
    // still need their code.
    const MainJob::FieldcoreLibrary engine(options.engine.value_or(MainJob::bestBuild()),
                                           options.engineDirectory);
    const auto block = engine.getNativeAlignment(Fieldcore::Backend::X64);
    std::printf("engine      Fieldcore-%s from %s, block size %lld (%.3f s)\n", engine.build().name,
                engine.path().c_str(), static_cast<long long>(block), clock.lap());

    // An upper bound on the padded size: rounding a run up to whole blocks adds less than one
    // block. With 1000 points in 10 runs and a block of 32 it gives 1320 elements.
    const double elements = static_cast<double>(toolpath.pointCount() + toolpath.runs.size() * block);
    const std::unique_ptr<IPeloUnknown> storage =
        allocating("filling the engine's storage", elements * kStorageBytesPerPoint,
                   [&] { return MainJob::fillStorage(engine, toolpath); });
    std::printf("storage     filled (%.3f s)\n", clock.lap());
    // Both pointers are const, so the storage object and the model stay held until run() returns.
    const std::unique_ptr<IPeloUnknown> model =
        allocating("finalizing the part model", elements * kPartModelBytesPerPoint,
                   [&] { return MainJob::finalizeStorage(*storage); });
    std::printf("part model  finalized (%.3f s)\n", clock.lap());

    // These references are obtained from the model and owned by it, so they must not be used after
    // it is gone.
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
    // Only the half height steers the job: the default cell, the warning and the coarsest useful
    // cell come from it, while the half width is just printed.
    const auto [halfWidth, halfHeight] = parameters.getMinimumHalfSizes();
    std::printf(
        "box         (%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f) mm; smallest half bead %.3g x %.3g mm\n",
        box.min[0], box.min[1], box.min[2], box.max[0], box.max[1], box.max[2], halfWidth, halfHeight);

    const double cellSize = options.cellSize.value_or(halfHeight / kCellsPerHalfHeight);
    const MainJob::BandPlan requested =
        MainJob::planBands(box, cellSize, options.bands.value_or(kDefaultBands));
    std::printf("grid        cell %g mm, %llu bands of %llu slabs\n", requested.cellSize,
                static_cast<unsigned long long>(requested.bands),
                static_cast<unsigned long long>(requested.slabsPerBand));
    // Told only to a user who asked for a count; when the default of 8 is cut down, the grid line
    // above is the only sign.
    if (options.bands && requested.bands < *options.bands) {
        std::printf(
            "note        --bands %llu is more than the grid has cells in height: %llu bands are used\n",
            static_cast<unsigned long long>(*options.bands),
            static_cast<unsigned long long>(requested.bands));
    }
    // A bead narrower than it is high is round, of radius its half height: the smallest half height is the
    // smallest half size of any bead's cross-section, whatever the half widths.
    if (halfHeight < requested.cellSize) {
        // stdout may be buffered while stderr is not, so without the flush the warning could
        // appear ahead of the lines that led to it. The job goes on after it.
        std::fflush(stdout);
        std::fprintf(stderr,
                     "main_job: warning: the smallest half bead height, %g mm, is less than one %g mm cell: "
                     "the mesh will not resolve such beads (--cell-size %g would)\n",
                     halfHeight, requested.cellSize, halfHeight / kCellsPerHalfHeight);
    }

    // Refuse what cannot fit before the extractor allocates anything large: the surface comes from a coarse
    // pass, the rest from what the job holds.
    const std::unique_ptr<IFieldcoreIsosurfaceExtractor> extractor = parameters.createIsosurfaceExtractor();
    if (!extractor) {
        throw std::runtime_error("the engine made no isosurface extractor");
    }
    // The largest power of two within the half height: 0.1 mm gives 0.0625 mm. It limits both the
    // coarse pass and the cell sizes suggested in a refusal.
    const double coarsestCell = MainJob::coarsestUsefulCell(halfHeight);
    // The surface is still empty here, so estimates made from these facts count no mesh and are
    // lower bounds until the coarse pass fills it in. block must be the loaded engine's, since the
    // runs are padded to it.
    MainJob::PartFacts part = MainJob::partFacts(toolpath, memory.getReservedBytes(), block);
    // --max-memory replaces the measured limits altogether: it sets the resident limit and leaves
    // address space unlimited, so the early address-space check below is skipped.
    const MainJob::MemoryLimits limits = options.maxMemory
                                             ? MainJob::MemoryLimits{options.maxMemory, std::nullopt}
                                             : MainJob::availableMemory();
    // Refuses the job when the plan cannot fit even with more bands, naming a coarser cell that does, or the
    // memory that the coarsest useful cell needs.
    const auto refuseUnfitting = [&](const MainJob::BandPlan& plan, const MainJob::MemoryLimits& within) {
        // part is captured by reference, so the same lambda judges without a mesh before the
        // coarse pass and with the sampled surface after it.
        const MainJob::JobEstimate estimate = MainJob::estimateJob(part, plan);
        const std::optional<std::string> refusal = MainJob::refusalOf(estimate, within);
        if (!refusal) {
            return;
        }
        // Tries twice the plan's cell, then four times and so on up to coarsestCell, and returns
        // the first that fits, so the advice names the finest one. From 0.03125 mm with a coarsest
        // cell of 0.125 mm it tries 0.0625 and 0.125.
        const std::optional<double> fitting = MainJob::fittingCellSize(part, box, plan, coarsestCell, within);
        char advice[160];
        if (fitting) {
            std::snprintf(advice, sizeof(advice), "; --cell-size %g fits", *fitting);
        } else {
            // The user may have asked for a cell already coarser than the useful limit; the larger
            // of the two keeps the advice from quoting a finer grid than the refused one.
            const double coarsest = std::max(coarsestCell, plan.cellSize);
            // If this cell does not fit either, planToFit returns the band count that needs least,
            // so the amount quoted is the smallest it found.
            const MainJob::BandPlan coarsestPlan =
                MainJob::planToFit(part, box, MainJob::planBands(box, coarsest, plan.bands), within);
            const MainJob::JobEstimate need = MainJob::estimateJob(part, coarsestPlan);
            const double needed = within.addressSpace ? need.addressSpaceBytes : need.peakBytes;
            std::snprintf(
                advice, sizeof(advice),
                "; no cell size fits: the coarsest useful cell, %g mm (one across the smallest half "
                "bead), needs %s %s",
                coarsest, need.surfaceUnknown ? "more than" : "about", MainJob::formatBytes(needed).c_str());
        }
        throw std::runtime_error(*refusal + advice);
    };
    // Under an address-space limit, the threads' stacks and memory pools may leave no room for the coarse
    // pass itself: what the job holds and the slices alone must fit first.
    if (limits.addressSpace) {
        // Without a resident limit planToFit compares plans by address space. As no mesh is
        // counted yet, the band count does not change the estimate: a refusal here can only be
        // cured by a coarser cell or a higher limit.
        const MainJob::MemoryLimits addressSpace{std::nullopt, limits.addressSpace};
        refuseUnfitting(MainJob::planToFit(part, box, requested, addressSpace), addressSpace);
    }
    // For a 0.03125 mm cell and a coarsest useful cell of 0.0625 mm it starts at 0.125 mm. A box
    // of 100 x 100 x 20 mm would then hold about 108 million nodes, so the cell doubles to 0.25
    // (14 million) and to 0.5 mm (2 million), which is below the limit of 4 million.
    const double sampleCell = MainJob::sampleCellSize(box, requested.cellSize, coarsestCell);
    // Planned with one band, as sampleSurface does it. The figure leaves out the coarse mesh,
    // whose size is what the pass is to find out.
    const MainJob::JobEstimate sampleNeed =
        MainJob::estimateJob(part, MainJob::planBands(box, sampleCell, 1));
    // From here on estimateJob counts triangles, so plans and estimates made before this line must
    // not be reused for the final decision.
    part.surface = allocating("sampling the surface", sampleNeed.peakBytes,
                              [&] { return MainJob::sampleSurface(*extractor, box, sampleCell); });
    part.addressSpaceInUse = MainJob::addressSpaceInUse(); // with the pools of the threads that meshed it
    // May return a plan that does not fit, namely the one needing least, so the result has to go
    // through refuseUnfitting before it is used.
    const MainJob::BandPlan plan = MainJob::planToFit(part, box, requested, limits);
    const MainJob::JobEstimate estimate = MainJob::estimateJob(part, plan);
    if (plan.bands != requested.bands) {
        // refusalOf serves here only to pick the wording; the refusal itself follows once the
        // estimate has been printed.
        std::printf("grid        %llu bands of %llu slabs, %s\n", static_cast<unsigned long long>(plan.bands),
                    static_cast<unsigned long long>(plan.slabsPerBand),
                    MainJob::refusalOf(estimate, limits) ? "the least memory of any band count"
                                                         : "so that a band fits the memory");
    }
    std::string limitText = limits.resident ? MainJob::formatBytes(static_cast<double>(*limits.resident))
                                            : std::string("unknown");
    limitText += options.maxMemory ? " (--max-memory)" : " available";
    if (limits.addressSpace) {
        limitText += ", address space " + MainJob::formatBytes(estimate.addressSpaceBytes) + " of " +
                     MainJob::formatBytes(static_cast<double>(*limits.addressSpace));
    }
    std::printf("estimate    %.3g nodes x %.0f segments = %.3g distance evaluations; about %.3g triangles; "
                "memory %s of %s (surface sampled at %g mm)\n",
                estimate.nodes, estimate.segments, estimate.distanceEvaluations, estimate.triangles,
                MainJob::formatBytes(estimate.peakBytes).c_str(), limitText.c_str(), part.surface.cellSize);
    // Comes after the estimate line, so that a refused user sees the figures, and before the STL
    // writer is made.
    refuseUnfitting(plan, limits);

    // Each band goes to the STL as it is made; the writer builds its records while the next is extracted.
    clock.lap();
    // Writing is closed in two steps, finish() and then commit(), and an exception in between
    // skips the commit.
    MainJob::StlBandWriter stl(options.output);
    std::uint64_t extracted = 0;
    allocating("extracting the mesh", estimate.peakBytes, [&] {
        MainJob::extractInBands(*extractor, plan, [&](std::uint64_t band, TriangleMesh&& mesh) {
            // The size has to be read before the mesh is moved to the writer below. The count
            // includes triangles that the writer later leaves out.
            extracted += mesh.triangles.size();
            std::printf("extracting  band %llu/%llu, z up to %.3f mm: %llu triangles so far\n",
                        static_cast<unsigned long long>(band + 1),
                        static_cast<unsigned long long>(plan.bands), plan.bandBottom(band + 1),
                        static_cast<unsigned long long>(extracted));
            // Shows each band's progress at once even when stdout goes to a pipe or a file, where
            // it would otherwise wait in the buffer.
            std::fflush(stdout);
            stl.append(std::move(mesh));
        });
    });
    // The counts are taken from finish(), after the last band was appended, since the writer may
    // still be at work when the extraction ends.
    const MainJob::StlBandWriter::Counts stlCounts = stl.finish();
    std::printf(
        "mesh        %llu triangles, %llu of them left out with two corners at one position (%.3f s)\n",
        static_cast<unsigned long long>(extracted), static_cast<unsigned long long>(stlCounts.leftOut),
        clock.lap());
    // Tests what was written and not what was extracted, so a mesh whose triangles were all left
    // out counts as empty too. Throwing here keeps an empty STL from being committed.
    if (stlCounts.written == 0) {
        throw std::runtime_error(explainEmptyMesh(estimate, plan.cellSize));
    }
    stl.commit();
    std::printf("written     %s, %ju bytes (%.3f s)\n", outputPath.c_str(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(options.output)), clock.lap());
    return 0;
}

} // namespace

// Returns 0 for a written STL, 1 for a failed job and 2 for a wrong command line. Catching
// everything derived from std::exception here also makes sure that the stack is unwound, so the
// objects in run() are destroyed before the program ends.
int main(int argc, char** argv) {
    // Past a file size limit a write then fails with EFBIG, which the STL's writer reports, instead of the
    // signal ending the job with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return run(parseOptions(argc, argv));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "main_job: %s\n%s", error.what(), kUsage);
        return 2;
    } catch (const std::bad_alloc&) {
        // Every large allocation names itself (allocating); this is one of the small ones.
        std::fflush(stdout);
        // A fixed string needs no memory to build, which matters when memory has just run out.
        std::fputs("main_job: error: out of memory\n", stderr);
        return 1;
    } catch (const std::exception& error) {
        std::fflush(stdout); // the error after the lines that led to it
        std::fprintf(stderr, "main_job: error: %s\n", error.what());
        return 1;
    }
}
