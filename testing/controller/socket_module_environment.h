// A test program that includes this opens its sockets through the socket module, as HSDsp does
// once started: the module is offered to the socket facade before the first test runs.
#pragma once

#include <gtest/gtest.h>

#include "controller/modules/lsockwin/l_sock_win.h"

namespace hsdsp::testing {

class SocketModuleEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { LSockWin::Offer(); }
};

// Registered once per program, however many of its files include this.
inline ::testing::Environment* const socketModuleEnvironment =
    ::testing::AddGlobalTestEnvironment(new SocketModuleEnvironment);

}  // namespace hsdsp::testing
