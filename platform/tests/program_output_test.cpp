#include "platform/program_output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qv::platform::ownProgramPath;
using qv::platform::programOutput;

// The test program runs itself again and reads what GoogleTest prints of its own tests.
TEST(ProgramOutput, ReadsWhatItsOwnProgramPrints) {
    const qv::Result<std::string> self = ownProgramPath();
    ASSERT_TRUE(self) << self.error().text;
    const qv::Result<std::string> printed =
        programOutput(*self, {"--gtest_list_tests", "--gtest_filter=ProgramOutput.*"});
    ASSERT_TRUE(printed) << printed.error().text;
    EXPECT_NE(printed->find("ProgramOutput.\n  ReadsWhatItsOwnProgramPrints"), std::string::npos)
        << *printed;
}

TEST(ProgramOutput, FailsOnAMissingProgramAndOnWhatTheShellWouldRead) {
    EXPECT_FALSE(programOutput(*ownProgramPath() + "-missing", {}));
    // Each would end the quoting or be expanded by sh or cmd.exe inside it.
    for (const char* argument : {"--gtest_filter=\"x\"", "--gtest_filter=$HOME",
                                 "--gtest_filter=`id`", "--gtest_filter=%PATH%"}) {
        EXPECT_FALSE(programOutput(*ownProgramPath(), {argument})) << argument;
    }
}

}  // namespace
