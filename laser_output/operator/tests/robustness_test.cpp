/*
 * Feeds the laser output operator bad input through a test rig: a channel list that lacks required
 * names, host calls that throw, and null pointers. The cook tests expect an error text and zeroed
 * samples, and two of them cook the same rig again to see the text go away. The remaining tests
 * check that the other entry points let no exception out.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "host/v2023/host_string.h"
#include "host/v2023/parameter_manager.h"
#include "laser_output/operator/rayforge.h"
#include "testing/laser_output/rayforge_rig.h"

namespace {

using rayforge_test::Rig;

TEST(RayforgeRobustness, MissingRequiredChannelGivesSilenceAndAnError) {
    Rig rig;
    rig.setSop(rayforge_test::squareAndCircle());
    const auto slice = rig.cook(400, 7.0f, {"x", "q"});
    EXPECT_TRUE(slice.allZero());
    EXPECT_EQ(rig.error(), "Output is missing one of the channels x, y, r, g, b.");

    // The same rig cooks again with its default channels, so a text left over from the failed cook
    // would show here.
    rig.cook(400);
    EXPECT_EQ(rig.error(), "");
}

// A host call that throws inside the cook must end as an error text with silence, never
// as an exception out of the plug-in.
TEST(RayforgeRobustness, ExceptionsInTheCookBecomeAnErrorText) {
    for (const char* name : {"Active", "Stepsize", "Softedgew", "Cornerholdchop", "Colorspacechop",
                             "Gridwarp", "Sop"}) {
        SCOPED_TRACE(name);
        Rig rig;
        rig.setSop(rayforge_test::squareAndCircle());
        rig.raw.throwOn(name);
        // Declared outside the macro because EXPECT_NO_THROW runs its statement in a block of its
        // own, and the checks below need the result.
        Rig::Slice slice;
        EXPECT_NO_THROW(slice = rig.cook(300, 7.0f));
        EXPECT_TRUE(slice.allZero());
        EXPECT_EQ(rig.error(), std::string("Cook failed: host refused ") + name);

        rig.raw.clear();
        rig.cook(300);
        EXPECT_EQ(rig.error(), "");
    }
}

TEST(RayforgeRobustness, OutputInfoSurvivesAThrowingHost) {
    Rig rig;
    rig.cook(10);
    rig.raw.throwOn("Outputformat");
    TD::CHOP_OutputInfo info{};
    EXPECT_NO_THROW(EXPECT_TRUE(rig.op->getOutputInfo(&info, &rig.raw, nullptr)));
}

class ThrowingManager final : public qv::host::v2023::ParameterManager {
  public:
    using ParameterManager::ParameterManager;
    Result appendFloat(const Numeric&, int32_t) override { throw std::bad_alloc(); }
    // An int is not a std::exception, so only a catch-all handler stops this one, unlike the
    // bad_alloc above.
    Result appendInt(const Numeric&, int32_t) override { throw 3; }
};

TEST(RayforgeRobustness, SetupSurvivesAThrowingParameterManager) {
    Rig rig;
    qv::host::ParameterStore store;
    ThrowingManager manager(store);
    EXPECT_NO_THROW(rig.op->setupParameters(&manager, nullptr));
}

TEST(RayforgeRobustness, NullArgumentsFromTheHostAreHarmless) {
    qv::laser::Rayforge op;
    op.getGeneralInfo(nullptr, nullptr, nullptr);
    EXPECT_TRUE(op.getOutputInfo(nullptr, nullptr, nullptr));
    op.getChannelName(0, nullptr, nullptr, nullptr);
    op.getErrorString(nullptr, nullptr);
    op.setupParameters(nullptr, nullptr);
    op.execute(nullptr, nullptr, nullptr);
    EXPECT_TRUE(op.getInfoDATSize(nullptr, nullptr));

    // Starts at 5 so that a zero afterwards proves the failed cook wrote the silence itself.
    float buffer[4] = {5, 5, 5, 5};
    float* channels[] = {buffer, nullptr};
    // The second channel has neither a buffer nor a name, so the silencing has to step over it.
    const char* names[] = {"x", nullptr};
    TD::CHOP_Output output(2, 4, 48000, 0, channels, names);
    op.execute(&output, nullptr, nullptr);
    EXPECT_EQ(buffer[0], 0.0f);
    EXPECT_EQ(buffer[3], 0.0f);
    qv::host::v2023::HostString error;
    op.getErrorString(&error, nullptr);
    EXPECT_EQ(error.text(), "Cook failed: no inputs from the host");
}

}  // namespace
