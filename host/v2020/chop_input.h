// The host's OP_CHOPInput of the 2020 generation.
#pragma once

#include "host/chop_input.h"
#include "host/v2020/sdk.h"

namespace qv::host::v2020 {

using ChopInput = Sdk::ChopInput;

}  // namespace qv::host::v2020
