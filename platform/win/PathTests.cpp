/*
 * Answers Windows path queries through std::filesystem. Both go through StatusOf, which follows
 * symbolic links, so a link counts as its target.
 */
#include "win/PathTests.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

std::optional<std::filesystem::file_status> StatusOf(LPCWSTR path) {
    if (!path || !*path)
        return std::nullopt;
    try {
        std::error_code error;
        const auto status = std::filesystem::status(std::filesystem::path(path), error);
        if (error)
            return std::nullopt;
        return status;
    } catch (const std::exception&) {
        // The wide text has no form in the file system's encoding.
        return std::nullopt;
    }
}

} // namespace

BOOL PathFileExistsW(LPCWSTR path) {
    // A missing path gives FALSE whether it arrives as an error or as a not-found status.
    const auto status = StatusOf(path);
    return status && std::filesystem::exists(*status) ? TRUE : FALSE;
}

BOOL PathIsDirectoryW(LPCWSTR path) {
    const auto status = StatusOf(path);
    return status && std::filesystem::is_directory(*status) ? TRUE : FALSE;
}
