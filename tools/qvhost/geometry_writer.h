// Writes SOP geometry as text: the points with colour and custom attributes, then the
// primitives as point-index lists.
#pragma once

#include <filesystem>
#include <ostream>

#include "host/sop_geometry.h"

namespace qv::qvhost {

void writeGeometry(std::ostream& out, const host::SopGeometry& geometry);
// Throws HostError when the file cannot be written.
void writeGeometryFile(const std::filesystem::path& path, const host::SopGeometry& geometry);

}  // namespace qv::qvhost
