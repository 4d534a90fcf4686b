// Names the OpenCL storage, laid out in planes padded to 16 elements in every build. No part model of this
// kind exists.
#pragma once

#include "StorageData.h"
#include "StoragePlanes.h"

#include <memory>
#include <stdexcept>

namespace Fieldcore {

struct PartModelParametersOpenCL {
    using StorageLayout = StoragePlanes<float, 16>;

    // Throws rather than handing out an empty pointer that a caller might use; the storage keeps its runs.
    [[noreturn]] static std::unique_ptr<IPeloUnknown> finalizeStorage(StorageData&) {
        throw std::runtime_error("Fieldcore: the OpenCL storage has no part model and cannot be finalized");
    }
};

} // namespace Fieldcore
