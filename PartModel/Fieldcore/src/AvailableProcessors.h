// How many processors this process may run on: those of its affinity mask, no more than its control group's
// CPU quota allows (cgroup v2 cpu.max, rounded up), and at least 1. The pool starts one worker per processor,
// so that no worker waits for a processor that another holds.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace Fieldcore {

std::size_t availableProcessorCount();

// The processors a cgroup v2 cpu.max text ("<quota> <period>" in microseconds, or "max <period>") allows,
// rounded up; nothing for no limit or a text that is not of that form.
std::optional<std::size_t> processorsOfCpuMax(std::string_view cpuMax);

} // namespace Fieldcore
