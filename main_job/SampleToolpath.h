// The built-in job: a closed rectangular wall, first four layers of a wide bead, then, after an operation
// boundary, three layers of a narrow bead on top.
#pragma once

#include "toolpath/ToolpathReader.h"

namespace MainJob {

ToolpathText::Toolpath sampleToolpath();

} // namespace MainJob
