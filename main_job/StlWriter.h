// Writes triangle meshes as one binary STL: an 80-byte header, the triangle count (32-bit), then per triangle
// its unit normal, its three corners and a zero attribute, all little-endian. Meshes come band by band and
// their records are built and written on a thread of the writer's own, while the caller makes the next band.
// A triangle two of whose corners share a position is left out: it has no area, and once a reader welds the
// corners by position, its two neighbours across the collapsed edge share their edge directly.
#pragma once

#include "Fieldcore/Fieldcore.h"
#include "ReplacingFile.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace MainJob {

// Records held by the writer while it builds them, written in one piece: 64 Ki triangles, 3.2 MB.
inline constexpr std::uint64_t kStlRecordsPerWrite = std::uint64_t{1} << 16;
inline constexpr std::uint64_t kStlRecordBytes = 50;

class StlBandWriter {
public:
    // Creates the temporary file beside the target (ReplacingFile) and starts the writer thread. Throws
    // OutputError for a target that cannot be replaced.
    explicit StlBandWriter(const std::string& path);
    StlBandWriter(const StlBandWriter&) = delete;
    StlBandWriter& operator=(const StlBandWriter&) = delete;
    // Stops the writer; the temporary file is removed unless committed.
    ~StlBandWriter();

    // Hands the band to the writer once the band before it is written, so that at most one band waits or is
    // being written. Rethrows the writer's failure (OutputError: the file could not be written, or the count
    // would pass the 4294967295 that the format holds).
    void append(TriangleMesh band);

    struct Counts {
        std::uint64_t written = 0; // triangles in the file
        std::uint64_t leftOut = 0; // with two corners at one position
    };
    // Waits until every band is written and stops the writer; rethrows its failure.
    Counts finish();
    // After finish: writes the count into the header and replaces the target. Throws OutputError.
    void commit();

private:
    void writeBands();
    void write(const TriangleMesh& band);
    void stop();

    ReplacingFile file_;
    std::string path_;
    Counts counts_;
    std::unique_ptr<unsigned char[]> records_; // kStlRecordsPerWrite records
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<TriangleMesh> pending_; // the band being written
    bool finishing_ = false;
    std::exception_ptr failure_;
    std::thread writer_; // last: it starts once everything it uses is built
};

// The mesh as one band.
void writeBinaryStl(const std::string& path, TriangleMesh mesh);

} // namespace MainJob
