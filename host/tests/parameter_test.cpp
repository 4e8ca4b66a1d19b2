/*
 * Exercises how a node records the parameters its plug-in declares, how typed text turns into
 * stored values, and how those values reach the operator. Tests build their own nodes on the
 * fixture CHOP, so a value set in one test cannot leak into another. Text goes in through setPar,
 * setMenuIndex or pulse and is read back with parameter(); tests that cook also look at the output
 * or the info data. Input the host refuses throws HostError, whereas a plug-in's own mistake is
 * collected in hostErrors().
 */
#include <gtest/gtest.h>

#include "host/host_error.h"
#include "host/node.h"
#include "testing/host/fixture_plugins.h"

namespace qv::host {
namespace {

TEST(Parameters, RecordsEveryDeclarationInOrder) {
    Node node("t", testing::fixtureChop());
    std::vector<std::string> names;
    for (const auto& p : node.parameters())
        names.push_back(p.name());
    // Comparing whole vectors pins the order and the number of declarations, so a parameter added
    // to the fixture must be added here too.
    EXPECT_EQ(names, (std::vector<std::string>{"Gain", "Offset", "Count", "Rate", "Mode", "Active",
                                               "Timeslice", "Probe", "Reset", "Label", "Source",
                                               "Control", "Texture"}));

    const auto& gain = node.parameter("Gain").declaration;
    EXPECT_EQ(gain.kind, ParameterKind::Float);
    EXPECT_EQ(gain.label, "Gain");
    EXPECT_EQ(gain.page, "Fixture");
    EXPECT_EQ(gain.size, 1);
    EXPECT_EQ(gain.defaultValues[0], 1.0);
    EXPECT_EQ(gain.maxValues[0], 2.0);
    EXPECT_TRUE(gain.clampMins[0]);
    EXPECT_TRUE(gain.clampMaxes[0]);

    const auto& offset = node.parameter("Offset");
    EXPECT_EQ(offset.declaration.size, 2);
    EXPECT_EQ(offset.values[1], 0.5);
    // Clamp flags are kept per component: Offset's first minimum is free and its second is
    // enforced.
    EXPECT_FALSE(offset.declaration.clampMins[0]);
    EXPECT_TRUE(offset.declaration.clampMins[1]);

    const auto& mode = node.parameter("Mode");
    EXPECT_EQ(mode.kind(), ParameterKind::Menu);
    // The third entry is named "0" although its index is 2, which lets the menu test tell a lookup
    // by name from one by index.
    EXPECT_EQ(mode.declaration.menuNames, (std::vector<std::string>{"ramp", "hold", "0"}));
    EXPECT_EQ(mode.declaration.menuLabels, (std::vector<std::string>{"Ramp", "Hold", "Zero"}));
    EXPECT_EQ(mode.text, "ramp");

    EXPECT_EQ(node.parameter("Active").values[0], 1.0);
    EXPECT_EQ(node.parameter("Reset").kind(), ParameterKind::Pulse);
    EXPECT_EQ(node.parameter("Label").text, "fixture");
    EXPECT_EQ(node.parameter("Source").kind(), ParameterKind::Sop);
    EXPECT_EQ(node.parameter("Control").declaration.page, "Wiring");
    EXPECT_TRUE(node.hostErrors().empty());
}

TEST(Parameters, TypedValuesAreClampedOnlyWhereFlagged) {
    // second is compared only for parameters of more than one component; elsewhere its 0.0 is a
    // filler.
    struct Case {
        const char* name;
        const char* typed;
        double first;
        double second;
    };
    const Case cases[] = {
        {"Gain", "2.5", 2.0, 0.0},                                     // clamped maximum
        {"Gain", "-1", 0.0, 0.0},                                      // clamped minimum
        {"Gain", "1.25", 1.25, 0.0},       {"Count", "-4", 1.0, 0.0},  // minimum clamped
        {"Count", "40", 40.0, 0.0},                                    // maximum not clamped
        {"Count", "2.6", 3.0, 0.0},       // an integer parameter rounds
        {"Offset", "-3,-3", -3.0, -1.0},  // only the second component clamps
        {"Offset", "7", 7.0, 0.5},        // one component typed, the other kept
        {"Rate", "500000", 500000.0, 0.0},
    };
    for (const auto& c : cases) {
        // A new node for each case keeps the cases independent: typing "7" into Offset must find
        // the default 0.5 in the second component, not the -1 left by the case before.
        Node node("t", testing::fixtureChop());
        node.setPar(c.name, c.typed);
        const auto& p = node.parameter(c.name);
        EXPECT_EQ(p.values[0], c.first) << c.name << " = " << c.typed;
        if (p.declaration.size > 1) {
            EXPECT_EQ(p.values[1], c.second) << c.name << " = " << c.typed;
        }
    }
}

TEST(Parameters, TogglesStringsAndMalformedValues) {
    Node node("t", testing::fixtureChop());
    node.setPar("Active", "off");
    EXPECT_EQ(node.parameter("Active").values[0], 0.0);
    node.setPar("Active", "1");
    EXPECT_EQ(node.parameter("Active").values[0], 1.0);
    node.setPar("Label", "two words");
    EXPECT_EQ(node.parameter("Label").text, "two words");

    EXPECT_THROW(node.setPar("Gain", "abc"), HostError);
    EXPECT_THROW(node.setPar("Gain", "1,2"), HostError);  // one component only
    EXPECT_THROW(node.setPar("Active", "maybe"), HostError);
    // A pulse cannot be given a typed value; it is fired with pulse() instead.
    EXPECT_THROW(node.setPar("Reset", "1"), HostError);
    EXPECT_THROW(node.setPar("Nosuchpar", "1"), HostError);
    // Gain still holds its default, so the refused "abc" stored nothing.
    EXPECT_EQ(node.parameter("Gain").values[0], 1.0);
}

TEST(Parameters, MenusByEntryNameOrIndex) {
    Node node("t", testing::fixtureChop());
    node.setPar("Mode", "hold");
    EXPECT_EQ(node.parameter("Mode").values[0], 1.0);
    node.setPar("Mode", "0");  // the entry named "0", not index 0
    EXPECT_EQ(node.parameter("Mode").values[0], 2.0);
    EXPECT_EQ(node.parameter("Mode").text, "0");
    node.setPar("Mode", "1");  // no entry of that name: index 1
    EXPECT_EQ(node.parameter("Mode").text, "hold");
    node.setMenuIndex("Mode", 0);
    EXPECT_EQ(node.parameter("Mode").text, "ramp");
    EXPECT_THROW(node.setPar("Mode", "Hold"), HostError);  // a label, not a name
    // The menu has indices 0 to 2, so "3" is neither an entry name nor a valid index.
    EXPECT_THROW(node.setPar("Mode", "3"), HostError);
    EXPECT_THROW(node.setMenuIndex("Mode", -1), HostError);

    // The operator reads the index with getParInt and the name with getParString.
    node.setPar("Mode", "hold");
    node.setPar("Gain", "0.5");
    node.cook();
    // Under hold the first sample is Gain itself, so 0.5 shows that both settings arrived.
    EXPECT_EQ(node.chopOutput().channels[0].samples[0], 0.5f);
    EXPECT_EQ(node.infoTable().cells[1][1], "hold");
}

TEST(Parameters, AnUndeclaredNameIsAnErrorTheTestSees) {
    Node node("t", testing::fixtureChop());
    // This cook with Probe at its default shows that the bad lookup does not happen until Probe is
    // switched on.
    node.cook();
    EXPECT_TRUE(node.undeclaredParameters().empty());
    EXPECT_TRUE(node.hostErrors().empty());

    node.setPar("Probe", "on");
    node.cook();
    node.cook();
    EXPECT_EQ(node.undeclaredParameters(), std::vector<std::string>{"Nosuchpar"});
    const auto errors = node.hostErrors();
    // ASSERT stops the test here on a wrong count, because errors[0] below would be out of range
    // for an empty list.
    ASSERT_EQ(errors.size(), 1u);  // once, however often it is asked for
    EXPECT_NE(errors[0].find("undeclared parameter \"Nosuchpar\""), std::string::npos);
}

TEST(Parameters, PulsesReachPulsePressed) {
    Node node("t", testing::fixtureChop());
    node.pulse("Reset");
    node.pulse("Reset");
    // The warning is there before any cook, so a pulse reaches the operator at once instead of
    // waiting for the next cook.
    EXPECT_EQ(node.warning(), "Reset pressed");
    node.cook();
    const auto info = node.infoChannels();
    // Index 12 depends on the order of the fixture's info channels; checking the name makes a
    // shifted list show up as such.
    EXPECT_EQ(info[12].name, "pulses");
    EXPECT_EQ(info[12].value, 2.0f);
    EXPECT_THROW(node.pulse("Gain"), HostError);
}

}  // namespace
}  // namespace qv::host
