// The element granularity of each storage kind: the CPU storage's block size comes from this build's vector width.
#include "Fieldcore/Fieldcore.h"
#include "Simd.h"

namespace Fieldcore {

// The plane-laid storage pads to 16 elements in every build.
inline constexpr std::int64_t kPlaneLayoutAlignment = 16;

std::int64_t getNativeAlignment(Backend backend) {
    return backend == Backend::X64 ? static_cast<std::int64_t>(kBlockSize) : kPlaneLayoutAlignment;
}

} // namespace Fieldcore
