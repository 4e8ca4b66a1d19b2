// The host's OP_CHOPInput of the 2023 generation.
#pragma once

#include "host/chop_input.h"
#include "host/v2023/sdk.h"

namespace qv::host::v2023 {

using ChopInput = Sdk::ChopInput;

}  // namespace qv::host::v2023
