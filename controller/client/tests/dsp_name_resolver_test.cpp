// Resolving what a caller names as the controller, against a table given by the test and a
// discovery wait counted in looks at the table.
#include "controller/client/dsp_name_resolver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace hsdsp {
namespace {

constexpr std::uint32_t Address(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                std::uint32_t d) {
    return a << 24 | b << 16 | c << 8 | d;
}

class DspNameResolverTest : public ::testing::Test {
  protected:
    // Names in the controller character set.
    void See(const char* name, std::uint32_t address) {
        DspTableEntry entry;
        entry.name = name;
        entry.address = address;
        table.push_back(entry);
    }
    DspNameResolver Resolver(std::string fragment = {}) {
        return DspNameResolver({[this] { return waitLeft; },
                                [this] {
                                    ++looks;
                                    HArray<DspTableEntry> copy;
                                    for (const DspTableEntry& entry : table) {
                                        copy.Append(entry);
                                    }
                                    return copy;
                                },
                                [this] {
                                    ++sleeps;
                                    --waitLeft;
                                }},
                               std::move(fragment));
    }

    std::vector<DspTableEntry> table;
    std::int32_t waitLeft = 0;
    int looks = 0;
    int sleeps = 0;
};

TEST_F(DspNameResolverTest, ResolvesTargets) {
    See("Stage left", Address(10, 0, 0, 5));
    See("Stage right", Address(10, 0, 0, 6));
    See("Booth", Address(10, 0, 0, 7));
    const struct {
        const char* target;
        std::uint32_t address;
    } cases[] = {
        // Addresses, alone or in the only brackets, need no table.
        {"10.0.0.9", Address(10, 0, 0, 9)},
        {"Anything (10.0.0.9)", Address(10, 0, 0, 9)},
        {"Stage (x) (10.0.0.9)", 0},
        // The last brackets name an address that the table must know.
        {"Stage (x) (10.0.0.6)", Address(10, 0, 0, 6)},
        // A list line of a controller whose name holds an address: the appended one counts.
        {"Stage (10.0.0.66) (10.0.0.6)", Address(10, 0, 0, 6)},
        {"Stage (10.0.0.66) (10.0.0.9)", 0},
        // Names without regard to case; the whole name must match.
        {"stage RIGHT", Address(10, 0, 0, 6)},
        {"Stage", 0},
        {"Stage left ", 0},
        // Nothing names the first controller seen.
        {"", Address(10, 0, 0, 5)},
        {nullptr, Address(10, 0, 0, 5)},
    };
    const DspNameResolver resolver = Resolver();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target != nullptr ? c.target : "(null)");
        EXPECT_EQ(resolver.ResolveName(c.target), c.address);
    }
}

// Names are compared in the controller's character set: Windows-1252 a-umlaut (0xE4) is 0x84
// there, and its upper case 0x8E; the fold of that set must not be applied to Windows-1252
// codes, where 0x84 and 0x8E are punctuation and a caron letter.
TEST_F(DspNameResolverTest, ComparesNamesInTheControllersCharacterSet) {
    See("K\x84se", Address(10, 0, 0, 5));
    See("\x84", Address(10, 0, 0, 6));
    const DspNameResolver resolver = Resolver();
    std::uint32_t address = 0;
    AString name;
    ASSERT_TRUE(resolver.FindDsp("K\xC4SE", address, name));
    EXPECT_EQ(address, Address(10, 0, 0, 5));
    EXPECT_STREQ(name.GetText(), "K\xE4se");
    EXPECT_EQ(resolver.ResolveName("\xE4"), Address(10, 0, 0, 6));
    // 0xE4 and 0xE5 are a case pair in the controller's set, but a-umlaut and a-ring here.
    EXPECT_EQ(resolver.ResolveName("\xE5"), 0u);
    EXPECT_EQ(resolver.ResolveName("\x84"), 0u);
    EXPECT_EQ(resolver.ResolveName("\x8E"), 0u);
}

TEST_F(DspNameResolverTest, WaitsForDiscoverysFirstAnswersOnlyWhileTheyAreDue) {
    waitLeft = 5;
    const DspNameResolver resolver = Resolver();
    // Not found: a look every tick until the wait is over, then one more.
    EXPECT_EQ(resolver.ResolveName("Booth"), 0u);
    EXPECT_EQ(sleeps, 5);
    EXPECT_EQ(looks, 6);
    // Once the wait is over a lookup looks once.
    looks = 0;
    EXPECT_EQ(resolver.ResolveName("Booth"), 0u);
    EXPECT_EQ(looks, 1);

    // No name picks nothing before the wait is over, even when the table has entries.
    waitLeft = 3;
    sleeps = 0;
    See("Booth", Address(10, 0, 0, 7));
    EXPECT_EQ(resolver.ResolveName(""), Address(10, 0, 0, 7));
    EXPECT_EQ(sleeps, 3);
    // A name found early ends the wait.
    waitLeft = 3;
    sleeps = 0;
    EXPECT_EQ(resolver.ResolveName("booth"), Address(10, 0, 0, 7));
    EXPECT_EQ(sleeps, 0);
}

TEST_F(DspNameResolverTest, WithoutANameTheLastControllerWithThePreferredFragmentWins) {
    See("Alpha", Address(10, 0, 0, 1));
    See("Laser one", Address(10, 0, 0, 2));
    See("Beta", Address(10, 0, 0, 3));
    See("Laser two", Address(10, 0, 0, 4));
    EXPECT_EQ(Resolver().ResolveName(""), Address(10, 0, 0, 1));
    EXPECT_EQ(Resolver("Laser").ResolveName(""), Address(10, 0, 0, 4));
    EXPECT_EQ(Resolver("Gamma").ResolveName(""), Address(10, 0, 0, 1));
}

}  // namespace
}  // namespace hsdsp
