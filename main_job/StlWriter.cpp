/*
 * Writes triangle bands as binary STL on a background thread. The caller passes one band at a time
 * through pending_, and mutex_ with changed_ coordinates the handover, the finishing flag and any
 * failure. The calls must run append, finish, commit: finish joins the thread, and only then may
 * commit read the counts and fill in the header's triangle count. Without commit, the target is
 * not replaced.
 */
#include "StlWriter.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

namespace MainJob {

namespace {

static_assert(std::endian::native == std::endian::little, "STL records are written as they lie in memory");

// Packed because 12 + 36 + 2 bytes make 50, which the compiler would otherwise pad to 52 for float
// alignment.
struct __attribute__((packed)) StlTriangle {
    float normal[3];
    float corners[3][3];
    std::uint16_t attribute;
};
static_assert(sizeof(StlTriangle) == kStlRecordBytes);
static_assert(offsetof(StlTriangle, corners) == 12);
static_assert(offsetof(StlTriangle, attribute) == 48);

constexpr std::size_t kHeaderBytes = 80;
constexpr std::uint64_t kLargestCount = std::numeric_limits<std::uint32_t>::max();

// Compares positions, not vertex indices, so distinct vertices at equal coordinates count as one.
// Three different points on a line pass and get a zero normal.
bool hasTwoCornersAtOnePosition(const std::array<float, 3>& a, const std::array<float, 3>& b,
                                const std::array<float, 3>& c) {
    return a == b || b == c || c == a;
}

StlTriangle stlTriangle(const std::array<float, 3>& a, const std::array<float, 3>& b,
                        const std::array<float, 3>& c) {
    StlTriangle record{};
    std::memcpy(record.corners[0], a.data(), sizeof(record.corners[0]));
    std::memcpy(record.corners[1], b.data(), sizeof(record.corners[1]));
    std::memcpy(record.corners[2], c.data(), sizeof(record.corners[2]));
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    // The cross product of the edges from a, so the normal follows the corner order: (0,0,0),
    // (1,0,0), (0,1,0) gives (0,0,1).
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    float normal[3];
    for (std::size_t axis = 0; axis < 3; ++axis) {
        normal[axis] = length > 0.0 ? static_cast<float>(n[axis] / length) : 0.0f; // zero for slivers
    }
    std::memcpy(record.normal, normal, sizeof(normal));
    return record;
}

} // namespace

StlBandWriter::StlBandWriter(const std::string& path)
    : file_(path), path_(path), records_(new unsigned char[kStlRecordsPerWrite * kStlRecordBytes]) {
    const char header[kHeaderBytes] = "Fieldcore main job: deposited part";
    const std::uint32_t count = 0; // until the end, when it is known
    file_.write(header, sizeof(header));
    file_.write(&count, sizeof(count));
    // Started last: if a header write throws, no thread is running yet that would have to be
    // joined.
    writer_ = std::thread([this] { writeBands(); });
}

StlBandWriter::~StlBandWriter() {
    stop();
}

// Harmless to repeat, since a joined thread is no longer joinable. A band still pending is handled
// before the thread ends.
void StlBandWriter::stop() {
    if (writer_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            finishing_ = true;
        }
        changed_.notify_all();
        writer_.join();
    }
}

void StlBandWriter::append(TriangleMesh band) {
    std::unique_lock lock(mutex_);
    // pending_ stays set until its band is dealt with, so this blocks while the previous one is
    // being written. A failure therefore surfaces in a later append or in finish.
    changed_.wait(lock, [&] { return !pending_ || failure_; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    pending_ = std::move(band);
    lock.unlock();
    changed_.notify_all();
}

StlBandWriter::Counts StlBandWriter::finish() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !pending_; });
    }
    stop();
    // After the join no other thread touches failure_ or counts_, so they are read without the
    // lock.
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    return counts_;
}

void StlBandWriter::commit() {
    // The cast loses nothing, because write() stops at kLargestCount.
    const auto count = static_cast<std::uint32_t>(counts_.written);
    file_.writeAt(kHeaderBytes, &count, sizeof(count));
    file_.commit();
}

void StlBandWriter::writeBands() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return pending_ || finishing_; });
        // Pending work is checked before finishing_, so the thread ends only once the slot is
        // empty.
        if (!pending_) {
            return;
        }
        // The slot can be used without the lock: while it is set, append waits and leaves it
        // alone.
        lock.unlock();
        std::exception_ptr failure;
        {
            // Released before the caller hears of it, so that its next band need not wait for the memory.
            const TriangleMesh band = std::move(*pending_);
            if (!failure_) { // after a failure, bands are only released
                try {
                    write(band);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
        }
        lock.lock();
        if (failure) {
            failure_ = failure;
        }
        // Cleared only after the write and under the lock, so an empty slot tells finish that the
        // band is done and its failure, if any, recorded.
        pending_.reset();
        changed_.notify_all();
    }
}

void StlBandWriter::write(const TriangleMesh& band) {
    const auto& vertices = band.vertices;
    std::uint64_t filled = 0;
    const auto flush = [&] {
        file_.write(records_.get(), filled * kStlRecordBytes);
        file_.startWriteback(); // the disk works while the job goes on, and commit waits less
        filled = 0;
    };
    for (const auto& triangle : band.triangles) {
        const auto& a = vertices[triangle[0]];
        const auto& b = vertices[triangle[1]];
        const auto& c = vertices[triangle[2]];
        if (hasTwoCornersAtOnePosition(a, b, c)) {
            ++counts_.leftOut;
            continue;
        }
        // Checked after the skip above, so triangles left out do not count towards the limit.
        if (counts_.written == kLargestCount) {
            throw OutputError("cannot write " + path_ + ": binary STL holds at most 2^32 - 1 triangles");
        }
        const StlTriangle record = stlTriangle(a, b, c);
        std::memcpy(records_.get() + filled * kStlRecordBytes, &record, kStlRecordBytes);
        ++counts_.written;
        if (++filled == kStlRecordsPerWrite) {
            flush();
        }
    }
    // Writes the partly filled buffer, so no records carry over to the next band.
    flush();
}

// If a step throws, the writer's destructor joins the thread and the uncommitted temporary file is
// removed.
void writeBinaryStl(const std::string& path, TriangleMesh mesh) {
    StlBandWriter writer(path);
    writer.append(std::move(mesh));
    writer.finish();
    writer.commit();
}

} // namespace MainJob
