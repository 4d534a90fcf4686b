// Reads deposition toolpaths from text. One record per line; '#' starts a comment; blank lines are skipped;
// numbers are plain decimal (1, -2.5, 3e-2) separated by spaces or tabs:
//
//   run <width> <height> <heightOffset>    starts a run with these bead values (width and height positive)
//   <x> <y> <z> <ax> <ay> <az>             a point of the current run: position and height axis (not zero)
//   mark                                   an operation boundary after the runs read so far
//
// Every value is checked as the engine holds it, in float: every number must be finite there; width and
// height must stay positive normal numbers (not zero or subnormal once rounded), and the height axis's
// squared length, formed in float, too. A line holds at most kMaxLineBytes bytes and a file at most
// kMaxFileBytes. A malformed line is reported by its number, e.g. "toolpath line 17: expected 6 numbers,
// found 5", and nothing of the text is returned.
#pragma once

#include "Fieldcore/Fieldcore.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ToolpathText {

// Far beyond any real record (a point line is some 60 bytes); it bounds what a runaway input costs.
inline constexpr std::size_t kMaxLineBytes = 4096;
// About four million points, whose part model and mesh still fit a workstation.
inline constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

struct Run {
    Fieldcore::RunParameters parameters{};
    std::vector<Fieldcore::ToolpathPoint> points;
};

struct Toolpath {
    std::vector<Run> runs;
    std::vector<std::size_t> marks; // for each mark, the number of runs before it
    std::size_t pointCount() const;
};

class ToolpathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ToolpathError.
Toolpath parseToolpath(std::string_view text);
Toolpath readToolpathFile(const std::string& path);

} // namespace ToolpathText
