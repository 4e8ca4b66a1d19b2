// The host's OP_ParameterManager of the 2020 generation.
#pragma once

#include "host/parameter_manager.h"
#include "host/v2020/sdk.h"

namespace qv::host::v2020 {

using ParameterManager = Sdk::ParameterManager;

}  // namespace qv::host::v2020
