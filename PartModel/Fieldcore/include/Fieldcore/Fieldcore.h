// The distance-field engine's whole boundary: two exported functions, the interfaces of the objects they hand
// out, the 16-byte identifiers by which a caller asks for those interfaces, and the records that cross the
// boundary. Every object is reached through IPeloUnknown::queryInterface and destroyed through any of its
// views.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#if defined(FIELDCORE_BUILDING)
#define FIELDCORE_API __attribute__((visibility("default")))
#else
#define FIELDCORE_API
#endif

// An interface identifier in the layout of a Windows GUID (32-bit, two 16-bit fields little-endian, then
// eight bytes); the engine compares the 16 bytes and never interprets the fields.
struct InterfaceId {
    std::array<std::uint8_t, 16> bytes;
    friend bool operator==(const InterfaceId&, const InterfaceId&) = default;
};

class IPeloUnknown {
public:
    virtual void* queryInterface(const InterfaceId& id) = 0;
    virtual ~IPeloUnknown() = default;
};

namespace Fieldcore {

enum class Backend : std::int32_t { X64 = 0, OpenCL = 1 };

struct Vector3 {
    double x, y, z;
};

// The caller's point record: four 3-vectors. The engine computes with the position and the height axis only.
struct ToolpathPoint {
    Vector3 position;
    Vector3 second;
    Vector3 heightAxis;
    Vector3 fourth;
};
static_assert(sizeof(ToolpathPoint) == 12 * sizeof(double));

// The caller's per-run record; the engine reads doubles 4 (width), 5 (height) and 18 (heightOffset) only.
struct RunParameters {
    double leading[4];
    double width;
    double height;
    double middle[12];
    double heightOffset;
};
static_assert(offsetof(RunParameters, width) == 4 * sizeof(double));
static_assert(offsetof(RunParameters, height) == 5 * sizeof(double));
static_assert(offsetof(RunParameters, heightOffset) == 18 * sizeof(double));

struct ToolpathRun {
    std::vector<ToolpathPoint> points;
    const RunParameters* parameters;
};

struct BoundingBox {
    std::array<double, 3> min;
    std::array<double, 3> max;
};

} // namespace Fieldcore

struct TriangleMesh {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<std::uint64_t, 3>> triangles;
};

// A point-run storage, filled before it is finalized.
class IFieldcoreStorage {
public:
    // Appends one run: its points in travel order, stored as floats and padded to whole blocks, with the
    // run's width, height and height offset. All or nothing: throws std::bad_alloc when an array cannot grow
    // and std::invalid_argument for a run with points but null parameters, and the storage is then unchanged.
    // A spent storage (after finalize) refuses every run with std::bad_alloc.
    virtual void appendRun(const Fieldcore::ToolpathRun& run) = 0;
    // True while no run (not even an empty one) has been appended.
    virtual bool isEmpty() = 0;
    // Records an operation boundary after the runs appended so far.
    virtual void markBoundary() = 0;
    virtual ~IFieldcoreStorage() = default;
};

class IFieldcoreStorageFinalizable {
public:
    // Moves the storage's data into a new part model (its root view; the model starts one worker thread per
    // hardware thread). Call it once: the storage is spent afterwards, also when this throws. Throws
    // std::bad_alloc when memory is short; the OpenCL storage has no part model and throws
    // std::runtime_error.
    virtual std::unique_ptr<IPeloUnknown> finalize() = 0;
    virtual ~IFieldcoreStorageFinalizable() = default;
};

// Made by a part model, which must outlive it. Extractions of one model must not overlap, from any of its
// extractors: the model's pool runs one job at a time.
class IFieldcoreIsosurfaceExtractor {
public:
    // Meshes the field's zero set (inside: value <= 0) in the box origin +- halfExtent by marching tetrahedra
    // on a cubic grid whose spacing, at most cellSize, divides the box's x extent into an even number of
    // cells; triangles face outward. Throws std::invalid_argument for a cell size or half extent that is not
    // positive (or a cell size larger than the box), std::bad_alloc when the grid cannot be counted or held,
    // and the pool's std::runtime_error when another extraction of the model is running.
    virtual TriangleMesh extract(const std::array<double, 3>& origin, const std::array<double, 3>& halfExtent,
                                 double cellSize) = 0;
    virtual ~IFieldcoreIsosurfaceExtractor() = default;
};

// A finalized part model: the signed distance field to its beads (negative inside), the minimum over its
// segments; a model without segments reads the largest float, 3.4028234663852886e38, everywhere.
class IFieldcorePartModelParameters {
public:
    // The single-precision field value at the point, widened.
    virtual double evaluatePoint(double x, double y, double z) = 0;
    // Fills output, which holds columns * rows floats, row by row with the field on the plane z: point
    // (i, j) lies at (c[0] - d + i * d, c[1] - d + j * d, z), so a 3 x 3 grid is centred on (c[0], c[1]).
    // c holds two doubles; d is the spacing.
    virtual void evaluateSlice(float* output, std::uint64_t columns, std::uint64_t rows, double z, double d,
                               const double* c) = 0;
    // The box of the points' bead cubes (half edge max(half width, half height) around each bead centre);
    // a model without points gives the inverted box min = +largest float, max = -largest float.
    virtual Fieldcore::BoundingBox getBoundingBox() = 0;
    // (smallest half width, smallest half height) over all points; the largest float for none.
    virtual std::pair<double, double> getMinimumHalfSizes() = 0;
    // A new extractor that refers back to this model; null when memory is short.
    virtual std::unique_ptr<IFieldcoreIsosurfaceExtractor> createIsosurfaceExtractor() noexcept = 0;
    virtual ~IFieldcorePartModelParameters() = default;
};

class IFieldcoreStorageAllocationTrackable {
public:
    virtual std::uint64_t getReservedBytes() = 0;
    virtual std::uint64_t getUsedBytes() = 0;
    virtual std::uint64_t getReallocationCount() = 0;
    virtual ~IFieldcoreStorageAllocationTrackable() = default;
};

class IFieldcoreStorageNCICountable {
public:
    virtual std::uint64_t getPointCount() = 0;
    virtual std::uint64_t getRunCount() = 0;
    virtual std::uint64_t getMarkCount() = 0;
    virtual ~IFieldcoreStorageNCICountable() = default;
};

// The identifier of each interface, defined below.
template <class Interface> inline constexpr InterfaceId interfaceIdOf = {};

namespace Fieldcore {

// Makes a point-run storage: backend X64 the block-laid CPU storage, any other value the plane-laid one.
// The hint is a number of points. Throws std::bad_alloc.
FIELDCORE_API std::unique_ptr<IPeloUnknown> createPlatformSpecificStorage(Backend backend,
                                                                          std::int64_t capacityHint);

// The block size, in elements, to which the selected storage pads runs and rounds capacities.
FIELDCORE_API std::int64_t getNativeAlignment(Backend backend);

// Asks an object for one of its views; null when it has none for that interface.
template <class Interface> Interface* query(IPeloUnknown& object) {
    return static_cast<Interface*>(object.queryInterface(interfaceIdOf<Interface>));
}

} // namespace Fieldcore

// The identifiers, in storage order.
template <>
inline constexpr InterfaceId interfaceIdOf<IPeloUnknown> = {
    {0xfc, 0x11, 0xdb, 0xb9, 0xac, 0x75, 0x72, 0x4e, 0x8b, 0x06, 0xcf, 0x57, 0xc1, 0x2f, 0xad, 0x93}};
template <>
inline constexpr InterfaceId interfaceIdOf<IFieldcoreStorage> = {
    {0x54, 0x19, 0x43, 0xa8, 0x71, 0x39, 0x1d, 0x47, 0x9f, 0xd9, 0x34, 0xe8, 0xa0, 0x47, 0x60, 0x23}};
template <>
inline constexpr InterfaceId interfaceIdOf<IFieldcoreStorageFinalizable> = {
    {0x39, 0xe1, 0x06, 0xd1, 0x64, 0x4b, 0xb6, 0x44, 0x89, 0x85, 0xb9, 0x61, 0x80, 0x40, 0xad, 0x56}};
template <>
inline constexpr InterfaceId interfaceIdOf<IFieldcorePartModelParameters> = {
    {0x3e, 0x13, 0x18, 0x44, 0x07, 0xd6, 0x21, 0x4f, 0xbf, 0xdf, 0xc4, 0x7e, 0x4f, 0xf4, 0x7e, 0x5e}};
template <>
inline constexpr InterfaceId interfaceIdOf<IFieldcoreStorageAllocationTrackable> = {
    {0xfb, 0x1b, 0xa0, 0xd0, 0x7e, 0xeb, 0xa1, 0x4c, 0xac, 0x0d, 0x99, 0x91, 0xd6, 0x71, 0x29, 0xf0}};
template <>
inline constexpr InterfaceId interfaceIdOf<IFieldcoreStorageNCICountable> = {
    {0xeb, 0xd9, 0x92, 0x00, 0x7d, 0x41, 0xc0, 0x47, 0xa1, 0x1e, 0x99, 0x6c, 0xf2, 0x64, 0x5a, 0xd0}};
template <>
inline constexpr InterfaceId interfaceIdOf<IFieldcoreIsosurfaceExtractor> = {
    {0x6c, 0xf8, 0xc8, 0xb4, 0xb6, 0xa1, 0x6d, 0x4b, 0x96, 0x8c, 0xbe, 0x0a, 0x25, 0xf6, 0xc1, 0x07}};
