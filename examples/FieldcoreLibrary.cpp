/*
 * Loads one of three engine builds, each a shared library for one instruction set, and looks up
 * its two entry points by mangled name. A build is named by the caller or chosen as the widest one
 * the processor supports. Its name then forms the library's file name, and the handle stays open
 * for the object's lifetime.
 */
#include "FieldcoreLibrary.h"

#include <dlfcn.h>
#include <filesystem>

namespace MainJob {

namespace {

// The exports' decorated names: Fieldcore::createPlatformSpecificStorage(Fieldcore::Backend, long) and
// Fieldcore::getNativeAlignment(Fieldcore::Backend).
constexpr const char* kCreateStorageSymbol = "_ZN9Fieldcore29createPlatformSpecificStorageENS_7BackendEl";
// The mangled names encode parameter types but not return types, so dlsym would still find an
// export whose return type had changed.
constexpr const char* kNativeAlignmentSymbol = "_ZN9Fieldcore18getNativeAlignmentENS_7BackendE";

} // namespace

const char* buildName(EngineBuild build) {
    switch (build) {
    case EngineBuild::AVX2:
        return "AVX2";
    case EngineBuild::AVX:
        return "AVX";
    case EngineBuild::SSE2:
        break;
    }
    return "SSE2";
}

// Matching is case-sensitive: "AVX2" is found, "avx2" throws.
EngineBuild buildNamed(const std::string& name) {
    for (EngineBuild build : {EngineBuild::AVX2, EngineBuild::AVX, EngineBuild::SSE2}) {
        if (name == buildName(build)) {
            return build;
        }
    }
    throw std::invalid_argument("unknown engine build '" + name + "' (expected AVX2, AVX or SSE2)");
}

bool processorRuns(EngineBuild build) {
    __builtin_cpu_init();
    switch (build) {
    case EngineBuild::AVX2:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case EngineBuild::AVX:
        return __builtin_cpu_supports("avx");
    case EngineBuild::SSE2:
        break;
    }
    return __builtin_cpu_supports("sse2");
}

EngineBuild bestBuild() {
    for (EngineBuild build : {EngineBuild::AVX2, EngineBuild::AVX}) {
        if (processorRuns(build)) {
            return build;
        }
    }
    return EngineBuild::SSE2;
}

// An executable at /a/bin/job gives /a/lib; the fallback is relative to the working directory.
std::string defaultLibraryDirectory() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return "../lib";
    }
    return (executable.parent_path().parent_path() / "lib").string();
}

FieldcoreLibrary::FieldcoreLibrary(EngineBuild build, const std::string& directory)
    : build_(build),
      path_((std::filesystem::path(directory) / ("libFieldcore-" + std::string(buildName(build)) + ".so"))
                .string()) {
    // Comes before dlopen, which already runs the library's initialisers.
    if (!processorRuns(build)) {
        throw std::runtime_error(std::string("this processor cannot run the ") + buildName(build) + " build");
    }
    // RTLD_NOW makes unresolved symbols fail here instead of at a first call; RTLD_LOCAL keeps the
    // builds' identically named exports apart.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw std::runtime_error("cannot load the engine " + path_ + ": " +
                                 (reason ? reason : "unknown error"));
    }
    createStorage_ = reinterpret_cast<CreateStorage>(dlsym(handle_, kCreateStorageSymbol));
    nativeAlignment_ = reinterpret_cast<NativeAlignment>(dlsym(handle_, kNativeAlignmentSymbol));
    if (createStorage_ == nullptr || nativeAlignment_ == nullptr) {
        // The destructor does not run when the constructor throws, so the handle is closed here.
        dlclose(handle_);
        throw std::runtime_error("the engine " + path_ + " lacks its exported functions");
    }
}

FieldcoreLibrary::~FieldcoreLibrary() {
    // Pointers into the library's code, including virtual functions of objects it created, must
    // not be used after this.
    dlclose(handle_);
}

} // namespace MainJob
