/*
 * Works out memory bounds from what Linux reports in /proc, the control-group files and getrlimit,
 * and turns byte amounts into numbers and back into text. The probes behind availableMemory return
 * nullopt when their source is missing or sets no limit, and leastOf skips those, so a bound
 * counts only when it is known. Nothing is cached: each call asks the system again.
 */
#include "MemoryLimit.h"

#include "LeadingNumber.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace MainJob {

namespace {

std::optional<std::uint64_t> numberIn(const std::string& path) {
    std::ifstream file(path);
    std::uint64_t value = 0;
    if (file >> value) {
        return value;
    }
    return std::nullopt; // missing, or "max"
}

std::optional<std::uint64_t> memAvailable() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kibibytes = 0;
    std::string unit;
    // Reads triples of name, number and unit. Lines without a unit, such as the huge page counts,
    // would end the loop, but they stand after MemAvailable.
    while (meminfo >> key >> kibibytes >> unit) {
        if (key == "MemAvailable:") {
            return kibibytes * 1024;
        }
    }
    return std::nullopt;
}

// Room under the memory controller's limit of this process's group (version 2, else version 1).
std::optional<std::uint64_t> controlGroupRoom() {
    std::ifstream groups("/proc/self/cgroup");
    // A line reads id:controllers:path. Version 2 leaves the controllers empty, so "0::/job" leads
    // to /sys/fs/cgroup/job/memory.max.
    for (std::string line; std::getline(groups, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string group = line.substr(second + 1);
        std::optional<std::uint64_t> limit, usage;
        if (controllers.empty()) {
            limit = numberIn("/sys/fs/cgroup" + group + "/memory.max");
            usage = numberIn("/sys/fs/cgroup" + group + "/memory.current");
        } else if (controllers == "memory") {
            limit = numberIn("/sys/fs/cgroup/memory" + group + "/memory.limit_in_bytes");
            usage = numberIn("/sys/fs/cgroup/memory" + group + "/memory.usage_in_bytes");
        }
        // A group without a limit gives no number here, and the search goes on with the next line.
        // Usage at or above the limit yields 0, since the unsigned subtraction would wrap.
        if (limit && usage) {
            return *limit > *usage ? *limit - *usage : 0;
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> resourceLimit(int resource) {
    rlimit limit{};
    // The soft limit counts, as that is the one the kernel enforces.
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return limit.rlim_cur;
}

// With no bound known the result stays nullopt, which differs from a bound of 0; {nullopt, 300}
// gives 300.
std::optional<std::uint64_t> leastOf(std::initializer_list<std::optional<std::uint64_t>> bounds) {
    std::optional<std::uint64_t> least;
    for (const std::optional<std::uint64_t> bound : bounds) {
        if (bound) {
            least = std::min(least.value_or(*bound), *bound);
        }
    }
    return least;
}

} // namespace

MemoryLimits availableMemory() {
    return {leastOf({memAvailable(), controlGroupRoom()}),
            leastOf({resourceLimit(RLIMIT_AS), resourceLimit(RLIMIT_DATA)})};
}

double addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0.0;
    if (!(statm >> pages)) {
        return 0.0;
    }
    return pages * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

double threadStackBytes() {
    constexpr double kUnlimitedStack = 2.0 * 1024 * 1024; // glibc on x86-64
    const std::optional<std::uint64_t> stack = resourceLimit(RLIMIT_STACK);
    return stack ? static_cast<double>(*stack) : kUnlimitedStack;
}

std::uint64_t parseByteAmount(const std::string& text) {
    std::size_t used = 0;
    const double value = leadingNumber(text, used);
    const std::string units = "KMGT";
    double scale = 1.0;
    // The suffix must be the one character left after the number. For "1.5G" the index is 2, so
    // the scale is 2^30 and the result 1610612736.
    if (used + 1 == text.size() && units.find(text.back()) != std::string::npos) {
        scale = std::ldexp(1.0, 10 * (static_cast<int>(units.find(text.back())) + 1));
        ++used;
    }
    const double bytes = value * scale;
    // The negated comparisons also reject NaN. The largest 64-bit value rounds up to 2^64 as a
    // double, so the strict bound keeps the cast below in range.
    if (used == 0 || used != text.size() || !(bytes >= 1.0) ||
        !(bytes < static_cast<double>(std::numeric_limits<std::uint64_t>::max()))) {
        throw std::invalid_argument("expects a byte amount such as 512M or 4G, not '" + text + "'");
    }
    return static_cast<std::uint64_t>(bytes);
}

std::string formatBytes(double bytes) {
    static constexpr std::array<const char*, 6> kUnits = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB"};
    std::size_t unit = 0;
    // Stops at the last unit, so larger amounts stay in PiB; 1536 becomes "1.5 KiB".
    while (bytes >= 1024.0 && unit + 1 < kUnits.size()) {
        bytes /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof(text), unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
    return text;
}

} // namespace MainJob
