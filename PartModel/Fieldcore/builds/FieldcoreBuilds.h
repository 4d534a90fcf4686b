// The engine's builds, fastest first, and whether this processor runs each. The names are those of the
// engine's CMake list (FIELDCORE_ISAS): each is a library libFieldcore-<name>.so. This header needs no
// instruction-set flags, so a program can ask before it loads or runs a build that would fault.
#pragma once

#include <array>
#include <string_view>

namespace FieldcoreBuilds {

struct Build {
    const char* name;
    // Whether this processor and its operating system have what the build's compile flags use.
    bool (*processorRuns)();
};

namespace detail {
inline bool avx2Runs() {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
inline bool avxRuns() {
    return __builtin_cpu_supports("avx");
}
inline bool sse2Runs() {
    return __builtin_cpu_supports("sse2");
}
} // namespace detail

inline constexpr std::array<Build, 3> kBuilds{{
    {"AVX2", detail::avx2Runs},
    {"AVX", detail::avxRuns},
    {"SSE2", detail::sse2Runs},
}};

// The build of that name, or null.
inline const Build* buildNamed(std::string_view name) {
    for (const Build& build : kBuilds) {
        if (name == build.name) {
            return &build;
        }
    }
    return nullptr;
}

// The fastest build this processor runs; the last one, SSE2, runs on every x86-64 processor.
inline const Build& fastestBuild() {
    for (const Build& build : kBuilds) {
        if (build.processorRuns()) {
            return build;
        }
    }
    return kBuilds.back();
}

} // namespace FieldcoreBuilds
