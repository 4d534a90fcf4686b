// A path in the temporary folder that no other test process uses: the folder is shared by every checkout and
// build on the machine, which may run the same tests at the same time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

inline std::filesystem::path scratchPath(const std::string& name) {
    return std::filesystem::path(::testing::TempDir()) / (name + "." + std::to_string(::getpid()));
}
