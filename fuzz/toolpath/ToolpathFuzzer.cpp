// Any bytes either read as a toolpath or fail with a ToolpathError that names a line. What is accepted must
// hold in float as the engine keeps it: every number finite, width, height and the height axis's squared
// length positive normal numbers.
#include "toolpath/ToolpathReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool isFiniteInFloat(double value) {
    return std::isfinite(static_cast<float>(value));
}

bool isPositiveNormalInFloat(float value) {
    return value > 0.0f && std::isnormal(value);
}

bool isFiniteInFloat(const Fieldcore::Vector3& v) {
    return isFiniteInFloat(v.x) && isFiniteInFloat(v.y) && isFiniteInFloat(v.z);
}

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const ToolpathText::Toolpath toolpath = ToolpathText::parseToolpath(text);
        for (std::size_t mark : toolpath.marks) {
            check(mark <= toolpath.runs.size());
        }
        for (const ToolpathText::Run& run : toolpath.runs) {
            check(isPositiveNormalInFloat(static_cast<float>(run.parameters.width)));
            check(isPositiveNormalInFloat(static_cast<float>(run.parameters.height)));
            check(isFiniteInFloat(run.parameters.heightOffset));
            for (const Fieldcore::ToolpathPoint& point : run.points) {
                check(isFiniteInFloat(point.position) && isFiniteInFloat(point.heightAxis));
                const float ax = static_cast<float>(point.heightAxis.x);
                const float ay = static_cast<float>(point.heightAxis.y);
                const float az = static_cast<float>(point.heightAxis.z);
                check(isPositiveNormalInFloat(ax * ax + ay * ay + az * az));
            }
        }
    } catch (const ToolpathText::ToolpathError& error) {
        check(std::strncmp(error.what(), "toolpath line ", 14) == 0);
    }
    return 0;
}
