// How much memory the job may take: what the machine has available to this process, or the user's limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace MainJob {

// What the job may take. Resident memory and address space are limited apart: under an address-space limit,
// reserved but untouched memory (threads' stacks, the allocator's per-thread pools) counts too.
struct MemoryLimits {
    std::optional<std::uint64_t> resident;     // none known: nullopt
    std::optional<std::uint64_t> addressSpace; // none set: nullopt
};

// Resident: the least of the memory the kernel reports available (MemAvailable) and the room left under this
// process's control-group limit. Address space: the least of its address-space and data-size limits.
MemoryLimits availableMemory();

// The address space this process has mapped now (VmSize); 0 when unknown.
double addressSpaceInUse();

// The stack of a new thread: the stack size limit, as the C library sizes it.
double threadStackBytes();

// "512M", "2G", "1.5G", "100000000": a byte amount, with an optional K, M, G or T (powers of 1024). Throws
// std::invalid_argument for anything else, zero included.
std::uint64_t parseByteAmount(const std::string& text);

// "312 KiB", "4.0 GiB": for messages.
std::string formatBytes(double bytes);

} // namespace MainJob
