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

TEST(ProgramOutput, FailsOnAMissingProgramAndOnAQuoteInAnArgument) {
    EXPECT_FALSE(programOutput(*ownProgramPath() + "-missing", {}));
    EXPECT_FALSE(programOutput(*ownProgramPath(), {"--gtest_filter=\"x\""}));
}

}  // namespace
