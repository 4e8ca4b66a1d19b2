#include "controller/system/socket_maker.h"

#include <atomic>

namespace hsdsp {

namespace {

// Set before main (or while the library loads), read by any thread afterwards.
std::atomic<SocketMaker::Maker> registered{nullptr};

}  // namespace

SocketMaker::Maker SocketMaker::Register(Maker maker) {
    return registered.exchange(maker);
}

bool SocketMaker::IsRegistered() {
    return registered.load() != nullptr;
}

AMem<LiSocketBase> SocketMaker::Make(bool stream) {
    const Maker maker = registered.load();
    return maker != nullptr ? maker(stream) : AMem<LiSocketBase>();
}

}  // namespace hsdsp
