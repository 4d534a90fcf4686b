/*
 * Chooses an engine build and loads its shared library at run time. The constructor checks the
 * processor, opens the library and looks up two functions by their decorated names; if a step
 * fails it throws, so a constructed object is ready to use. The destructor unloads the library, so
 * whatever it created must be gone by then.
 */
#include "FieldcoreLibrary.h"

#include <dlfcn.h>
#include <filesystem>

namespace MainJob {

namespace {

// The exports' decorated names: Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend, long) and
// Fieldcore::getNativeAlignment(Fieldcore::Backend).
constexpr const char* kCreateStorageSymbol = "_ZN9Fieldcore29createPlatformSpecificStorageENS_7BackendEl";
constexpr const char* kNativeAlignmentSymbol = "_ZN9Fieldcore18getNativeAlignmentENS_7BackendE";

} // namespace

EngineBuild buildNamed(const std::string& name) {
    if (const FieldcoreBuilds::Build* build = FieldcoreBuilds::buildNamed(name)) {
        return *build;
    }
    std::string expected;
    for (std::size_t i = 0; i < FieldcoreBuilds::kBuilds.size(); ++i) {
        // Three names a, b and c are joined as "a, b or c".
        expected += i == 0 ? "" : i + 1 == FieldcoreBuilds::kBuilds.size() ? " or " : ", ";
        expected += FieldcoreBuilds::kBuilds[i].name;
    }
    throw std::invalid_argument("unknown engine build '" + name + "' (expected " + expected + ")");
}

EngineBuild bestBuild() {
    return FieldcoreBuilds::fastestBuild();
}

std::string defaultLibraryDirectory() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        // Unlike the path below, this one is relative to the working directory.
        return "../lib";
    }
    return (executable.parent_path().parent_path() / "lib").string();
}

FieldcoreLibrary::FieldcoreLibrary(EngineBuild build, const std::string& directory)
    : build_(build),
      path_(
          (std::filesystem::path(directory) / ("libFieldcore-" + std::string(build.name) + ".so")).string()) {
    // Checked before dlopen, which already runs the library's initialisers.
    if (!build.processorRuns()) {
        throw std::runtime_error(std::string("this processor cannot run the ") + build.name + " build");
    }
    // RTLD_NOW makes an unresolved symbol fail here, not at a later call.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw std::runtime_error("cannot load the engine " + path_ + ": " +
                                 (reason ? reason : "unknown error"));
    }
    createStorage_ = reinterpret_cast<CreateStorage>(dlsym(handle_, kCreateStorageSymbol));
    nativeAlignment_ = reinterpret_cast<NativeAlignment>(dlsym(handle_, kNativeAlignmentSymbol));
    if (createStorage_ == nullptr || nativeAlignment_ == nullptr) {
        // The destructor does not run when a constructor throws, so the handle is closed by hand.
        dlclose(handle_);
        throw std::runtime_error("the engine " + path_ + " lacks its exported functions");
    }
}

FieldcoreLibrary::~FieldcoreLibrary() {
    dlclose(handle_);
}

} // namespace MainJob
