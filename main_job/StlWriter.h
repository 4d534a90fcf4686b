// Writes a triangle mesh as binary STL: an 80-byte header, the triangle count (32-bit), then per triangle its
// unit normal, its three corners and a zero attribute, all little-endian.
#pragma once

#include "Fieldcore/Fieldcore.h"

#include <string>

namespace MainJob {

// Replaces the file only once the whole mesh is written and flushed (ReplacingFile). Throws OutputError
// naming the file and the reason when it cannot be written, or when the mesh has more triangles than the
// format counts; the old file is then left as it was.
void writeBinaryStl(const std::string& path, const TriangleMesh& mesh);

} // namespace MainJob
