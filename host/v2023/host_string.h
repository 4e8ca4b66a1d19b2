// The host's OP_String of the 2023 generation.
#pragma once

#include "host/host_string.h"
#include "host/v2023/sdk.h"

namespace qv::host::v2023 {

using HostString = Sdk::HostString;

}  // namespace qv::host::v2023
