// The affinity mask is the calling thread's, which threads inherit from the one that created them; the quota
// is the smallest of the process's cgroup v2 group and its ancestors up to the hierarchy's root.
#include "AvailableProcessors.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Fieldcore {

namespace {

std::size_t affinityProcessors() {
    // Masks grow until the kernel's fits: machines may have more processors than CPU_SETSIZE.
    for (std::size_t processors = CPU_SETSIZE; processors <= (std::size_t{1} << 20); processors *= 2) {
        cpu_set_t* mask = CPU_ALLOC(processors);
        if (mask == nullptr)
            break;
        const std::size_t bytes = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(bytes, mask);
        const int result = sched_getaffinity(0, bytes, mask);
        const std::size_t count = result == 0 ? static_cast<std::size_t>(CPU_COUNT_S(bytes, mask)) : 0;
        CPU_FREE(mask);
        if (result == 0)
            return count;
        if (errno != EINVAL)
            break;
    }
    return std::thread::hardware_concurrency();
}

// Where the cgroup v2 hierarchy is mounted, from /proc/self/mountinfo (its fifth field, after the " - "
// separator the file system type "cgroup2").
std::string cgroup2Mount() {
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        const std::size_t separator = line.find(" - ");
        if (separator == std::string::npos || line.compare(separator + 3, 8, "cgroup2 ") != 0)
            continue;
        std::istringstream fields(line.substr(0, separator));
        std::string field;
        for (int n = 0; n < 5 && fields >> field; ++n) {
        }
        return field;
    }
    return {};
}

// The process's group in the v2 hierarchy: the path of the "0::" line of /proc/self/cgroup.
std::string cgroup2Group() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        if (line.rfind("0::", 0) == 0)
            return line.substr(3);
    }
    return {};
}

std::optional<std::size_t> quotaProcessors() {
    const std::string mount = cgroup2Mount();
    std::string group = cgroup2Group();
    if (mount.empty() || group.empty() || group[0] != '/')
        return std::nullopt;
    std::optional<std::size_t> smallest;
    while (true) {
        std::ifstream file(mount + group + "/cpu.max");
        std::string text;
        if (file && std::getline(file, text)) {
            const std::optional<std::size_t> processors = processorsOfCpuMax(text);
            if (processors && (!smallest || *processors < *smallest))
                smallest = processors;
        }
        if (group == "/")
            return smallest;
        const std::size_t slash = group.find_last_of('/');
        group = slash == 0 ? "/" : group.substr(0, slash);
    }
}

bool parseCount(std::string_view text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::optional<std::size_t> processorsOfCpuMax(std::string_view cpuMax) {
    while (!cpuMax.empty() && (cpuMax.back() == '\n' || cpuMax.back() == ' '))
        cpuMax.remove_suffix(1);
    const std::size_t space = cpuMax.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    std::uint64_t quota = 0, period = 0;
    if (cpuMax.substr(0, space) == "max" || !parseCount(cpuMax.substr(0, space), quota) ||
        !parseCount(cpuMax.substr(space + 1), period) || quota == 0 || period == 0)
        return std::nullopt;
    return static_cast<std::size_t>(quota / period + (quota % period != 0 ? 1 : 0));
}

std::size_t availableProcessorCount() {
    std::size_t processors = affinityProcessors();
    if (const std::optional<std::size_t> quota = quotaProcessors())
        processors = std::min(processors, *quota);
    return std::max<std::size_t>(1, processors);
}

} // namespace Fieldcore
