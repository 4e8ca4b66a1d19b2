// Whether the user (Ctrl-C) or a script (SIGTERM) has asked a command-line tool to stop, so that
// it can end its work and print its report before it exits.
#pragma once

namespace qv::platform {

// Catches SIGINT and SIGTERM from now on, instead of ending the program at once.
void catchStopRequests();

// True once a caught signal has arrived.
bool stopRequested();

}  // namespace qv::platform
