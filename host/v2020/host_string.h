// The host's OP_String of the 2020 generation.
#pragma once

#include "host/host_string.h"
#include "host/v2020/sdk.h"

namespace qv::host::v2020 {

using HostString = Sdk::HostString;

}  // namespace qv::host::v2020
