// Runs what the command line asks for: loads the nodes, sets and wires them, cooks the
// frames, writes the files and prints the reports.
#pragma once

#include <ostream>

#include "tools/qvhost/options.h"

namespace qv::qvhost {

// The process exit code: 0 on success, 1 when the host refuses something (missing library,
// unknown node, parameter or menu entry, unwritable file), 3 when failOnError is set and a node
// shows an error after the last frame.
int run(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace qv::qvhost
