// The engine's two exports. Backend X64 selects the block-laid CPU storage of this build; any other value,
// named or not, the plane-laid OpenCL storage. Both report the block size to which their storage pads runs.
#include "Fieldcore/Fieldcore.h"
#include "PartModelParametersOpenCL.h"
#include "PartModelParametersX64AoSoA.h"
#include "StorageBase.h"

namespace Fieldcore {

using CpuStorage = StorageBase<CpuPartModel>;
using OpenClStorage = StorageBase<PartModelParametersOpenCL>;

std::unique_ptr<IPeloUnknown> createPlatformSpecificStorage(Backend backend, std::int64_t capacityHint) {
    if (backend == Backend::X64) {
        return std::unique_ptr<IPeloUnknown>(new CpuStorage(capacityHint));
    }
    return std::unique_ptr<IPeloUnknown>(new OpenClStorage(capacityHint));
}

std::int64_t getNativeAlignment(Backend backend) {
    return backend == Backend::X64 ? CpuStorage::kBlock : OpenClStorage::kBlock;
}

} // namespace Fieldcore
