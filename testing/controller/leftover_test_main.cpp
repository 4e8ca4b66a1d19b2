// The main of the framework's test programs: GoogleTest's, with the leftover check on every test.
#include <gtest/gtest.h>

#include "testing/controller/leftover_listener.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new hsdsp::testing::LeftoverListener());
    return RUN_ALL_TESTS();
}
