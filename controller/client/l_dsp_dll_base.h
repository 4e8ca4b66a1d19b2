// The common base of the API object, the client and its connections: no data, no behaviour.
#pragma once

namespace hsdsp {

class LDspDllBase {};

}  // namespace hsdsp
