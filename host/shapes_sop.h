// The built-in example SOP "builtin:shapes": a red square and a green-to-blue circle, closed
// polygons inside -1..1. It needs no plug-in, so the demo can feed a laser node at once.
#pragma once

#include <memory>

#include "host/node.h"

namespace qv::host {

std::unique_ptr<Node> makeShapesNode(const std::string& name);

}  // namespace qv::host
