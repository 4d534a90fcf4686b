// Test control of the Pelo stand-in. Not part of the library's interface; only tests call it.
#pragma once

#include "pelo/PeloApi.h"

#include <cstdint>

namespace PeloTest {

// The point-cloud resolution N that surfaces constructed from now on start with (10 until set).
PELO_API void SetCloudResolution(std::uint64_t resolution);
PELO_API std::uint64_t CloudResolution();

} // namespace PeloTest
