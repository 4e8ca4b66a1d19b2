// Where the socket facade gets its implementations. The socket module registers its maker when
// the program or library that links it starts, so the framework itself needs no link to the
// module.
#pragma once

#include "controller/system/defines/a_mem.h"
#include "controller/system/li_socket_base.h"

namespace hsdsp {

class SocketMaker {
  public:
    // A TCP (stream) or UDP implementation, null when out of memory.
    using Maker = AMem<LiSocketBase> (*)(bool stream);

    // Sets the maker the facade uses from now on; answers the one it replaces.
    static Maker Register(Maker maker);
    static bool IsRegistered();
    // Null when no maker is registered or it made none.
    static AMem<LiSocketBase> Make(bool stream);
};

}  // namespace hsdsp
