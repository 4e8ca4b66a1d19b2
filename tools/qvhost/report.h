// What qvhost prints about a node: its full state (--info) and a one-line summary.
#pragma once

#include <ostream>

#include "host/node.h"

namespace qv::qvhost {

void printInfo(std::ostream& out, host::Node& node);
void printSummary(std::ostream& out, const host::Node& node);

}  // namespace qv::qvhost
