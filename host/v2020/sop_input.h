// The host's OP_SOPInput of the 2020 generation: point colours only, no closed flag.
#pragma once

#include "host/sop_input.h"
#include "host/v2020/sdk.h"

namespace qv::host::v2020 {

class SopInput final : public SopInputOf<Sdk> {
  public:
    using SopInputOf<Sdk>::SopInputOf;
};

}  // namespace qv::host::v2020
