// The check every test and benchmark makes before it broadcasts or multicasts: such datagrams
// may only go out where nothing but loopback is up, inside the private network namespace that
// scripts/isolated makes, so that they reach nothing outside this machine.
#pragma once

#include "platform/result.h"

namespace qv::testing {

// Succeeds where lo is the one interface up; otherwise the error says which are up and how to
// run the test instead.
qv::Result<void> requireOnlyLoopback();

}  // namespace qv::testing
