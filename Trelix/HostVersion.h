// The version handshake that Trelix and the add-ins built beside it answer the host with.
#pragma once

// The host's version when it lies in 2300..2399, 2300 otherwise.
constexpr int AnsweredHostVersion(int hostVersion) {
    constexpr int kOldestHostVersion = 2300;
    constexpr unsigned kHostVersionSpan = 100; // versions kOldestHostVersion .. kOldestHostVersion + 99
    // One unsigned comparison: versions below the range wrap round to large values.
    const unsigned offset = static_cast<unsigned>(hostVersion) - static_cast<unsigned>(kOldestHostVersion);
    return offset < kHostVersionSpan ? hostVersion : kOldestHostVersion;
}
