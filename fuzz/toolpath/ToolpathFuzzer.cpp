// Any bytes either read as a toolpath or fail with a ToolpathError that names a line.
#include "toolpath/ToolpathReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const ToolpathText::Toolpath toolpath = ToolpathText::parseToolpath(text);
        for (std::size_t mark : toolpath.marks) {
            if (mark > toolpath.runs.size()) {
                std::abort();
            }
        }
        for (const ToolpathText::Run& run : toolpath.runs) {
            if (!(run.parameters.width > 0.0) || !(run.parameters.height > 0.0)) {
                std::abort();
            }
        }
    } catch (const ToolpathText::ToolpathError& error) {
        if (std::strncmp(error.what(), "toolpath line ", 14) != 0) {
            std::abort();
        }
    }
    return 0;
}
