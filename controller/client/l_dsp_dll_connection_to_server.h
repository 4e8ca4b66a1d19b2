// A connection as the client holds it: a node of the client's cache, living in a counted block;
// the last reference closes it.
#pragma once

#include "controller/client/l_dsp_dll_connection.h"
#include "controller/system/g_node.h"

namespace hsdsp {

class LDspDllConnectionToServer : public GNode, public LDspDllConnection {
  public:
    LDspDllConnectionToServer() = default;
    ~LDspDllConnectionToServer() override = default;
};

}  // namespace hsdsp
