// How much memory the job may take: what the machine has available to this process, or the user's limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace MainJob {

// The least of: the memory the kernel reports available (MemAvailable), the room left under this process's
// control-group limit, and its address-space and data-size limits. None of them known: nullopt.
std::optional<std::uint64_t> availableMemory();

// "512M", "2G", "1.5G", "100000000": a byte amount, with an optional K, M, G or T (powers of 1024). Throws
// std::invalid_argument for anything else, zero included.
std::uint64_t parseByteAmount(const std::string& text);

// "312 KiB", "4.0 GiB": for messages.
std::string formatBytes(double bytes);

} // namespace MainJob
