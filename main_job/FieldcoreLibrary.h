// Loads one build of the engine at run time, as an outside caller does: libFieldcore-<ISA>.so by file name,
// its two exports resolved by their decorated names. The library stays loaded as long as this object lives,
// so every engine object must be released before it.
#pragma once

#include "Fieldcore/Fieldcore.h"
#include "FieldcoreBuilds.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace MainJob {

// One of the engine's builds (FieldcoreBuilds::kBuilds): its name and whether this processor runs it.
using EngineBuild = FieldcoreBuilds::Build;

// Throws std::invalid_argument for a name that is no build of the engine.
EngineBuild buildNamed(const std::string& name);
// The fastest build this processor runs.
EngineBuild bestBuild();
// The directory the engine is installed in beside this program: ../lib from the executable's directory.
std::string defaultLibraryDirectory();

class FieldcoreLibrary {
public:
    using CreateStorage = std::unique_ptr<IPeloUnknown> (*)(Fieldcore::Backend, std::int64_t);
    using NativeAlignment = std::int64_t (*)(Fieldcore::Backend);

    // Throws std::runtime_error naming the file when it cannot be loaded or lacks an export.
    FieldcoreLibrary(EngineBuild build, const std::string& directory);
    FieldcoreLibrary(const FieldcoreLibrary&) = delete;
    FieldcoreLibrary& operator=(const FieldcoreLibrary&) = delete;
    ~FieldcoreLibrary();

    EngineBuild build() const { return build_; }
    const std::string& path() const { return path_; }

    std::unique_ptr<IPeloUnknown> createPlatformSpecificStorage(Fieldcore::Backend backend,
                                                                std::int64_t capacityHint) const {
        return createStorage_(backend, capacityHint);
    }
    std::int64_t getNativeAlignment(Fieldcore::Backend backend) const { return nativeAlignment_(backend); }

private:
    EngineBuild build_;
    std::string path_;
    void* handle_ = nullptr;
    CreateStorage createStorage_ = nullptr;
    NativeAlignment nativeAlignment_ = nullptr;
};

} // namespace MainJob
