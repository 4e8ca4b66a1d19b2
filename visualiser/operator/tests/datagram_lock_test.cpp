// Locks every datagram of a long run, byte for byte with its destination, for fixed random and
// clock sources: several cooks of three streams to all five targets, through marker cuts,
// fixed-size cuts, toggles switched off and on, colour delays both ways, a rate change and
// frames long enough to fill all 254 datagrams. The digests were taken from the senders as
// they stood before their table and speed rework; any change to what leaves the operator
// shows here as the first cook that differs.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "testing/visualiser/cook_inputs.h"
#include "testing/visualiser/laser_stream.h"
#include "testing/visualiser/recording_sink.h"
#include "visualiser/operator/glowscope.h"

namespace qv::glowscope {
namespace {

using test::LaserStream;

// FNV-1a, 64 bits: independent of the CRC-32 the datagrams carry.
struct Digest {
    uint64_t value = 0xCBF29CE484222325u;
    void add(uint8_t byte) {
        value ^= byte;
        value *= 0x100000001B3u;
    }
    void add(const qv::test::SentDatagram& d) {
        for (char c : d.address) {
            add(static_cast<uint8_t>(c));
        }
        add(0);
        add(static_cast<uint8_t>(d.port));
        add(static_cast<uint8_t>(d.port >> 8));
        for (uint8_t b : d.bytes) {
            add(b);
        }
    }
};

// A source that counts its calls, shared by every copy of the environment, so the order and
// number of draws are locked too.
std::function<uint32_t()> counting(uint32_t step) {
    return [calls = std::make_shared<uint32_t>(0), step] { return ++*calls * step; };
}

struct CookStep {
    double rate;
    uint64_t samples;
    // Parameter changes made before the cook.
    std::vector<std::pair<const char*, double>> numbers;
};

struct Locked {
    std::size_t datagrams;
    uint64_t digest;
};

// Wires the channels, cooks once and digests every datagram the cook sent, in order.
Locked cookAndDigest(Glowscope& op, test::CookInputs& inputs, qv::test::RecordingSink& sink,
                     host::ChopChannels chop) {
    inputs.wire(std::move(chop));
    sink.sent.clear();
    op.execute(nullptr, &inputs, nullptr);
    EXPECT_TRUE(inputs.undeclared.empty()) << inputs.undeclared.front();
    Digest digest;
    for (const qv::test::SentDatagram& d : sink.sent) {
        digest.add(d);
    }
    return {sink.sent.size(), digest.value};
}

void expectLocked(const std::vector<Locked>& seen, std::span<const Locked> locked) {
    ASSERT_EQ(seen.size(), locked.size());
    for (std::size_t c = 0; c < seen.size(); ++c) {
        EXPECT_EQ(seen[c].datagrams, locked[c].datagrams) << "cook " << c;
        EXPECT_EQ(seen[c].digest, locked[c].digest) << "cook " << c;
    }
}

TEST(DatagramLock, EveryDatagramOfARunStaysAsItWas) {
    const std::vector<CookStep> steps = {
        {48000.0, 800, {}},
        {48000.0, 800, {}},
        {48000.0, 800, {}},
        {48000.0, 800, {{"Sendcapture", 0}, {"Senddepence", 0}}},
        {48000.0, 800, {{"Sendqvglimpse", 0}}},
        {48000.0, 800, {{"Sendcapture", 1}, {"Senddepence", 1}, {"Sendqvglimpse", 1}}},
        {48000.0, 800, {{"Ignoremarkers", 1}, {"Nomarkerframesize", 3000}}},
        {48000.0, 800, {{"Nomarkerframesize", -1}, {"Colordelay", -0.3}}},
        {48000.0, 800, {{"Colordelay", 1e6}}},
        {96000.0, 1600, {{"Ignoremarkers", 0}, {"Colordelay", 0.11}}},
        {96000.0, 1600, {}},
        {96000.0, 1600, {}},
        {96000.0, 1600, {}},
    };
    const Locked locked[] = {
        {44, 0xC38A156AAF107A4Du},  {54, 0x4ABC115C61F7E53Fu},  {92, 0xD64D487F61B7133Du},
        {55, 0x08CA583CEB15EA2Eu},  {34, 0x293CF6C412F7269Cu},  {92, 0x40EC2F527D356BB9u},
        {186, 0xA1F50B0F32064718u}, {444, 0xD437E6C056B471C2u}, {3810, 0x7186320449097532u},
        {84, 0x21AE13EBD718D1DDu},  {190, 0xA07A07723EC70B5Cu}, {264, 0x5CB566D719366FD2u},
        {186, 0x8EBAA865102F39B0u},
    };

    auto sink = std::make_shared<qv::test::RecordingSink>();
    Glowscope op(nullptr, SenderEnvironment{sink, counting(0x9E3779B1u), counting(977u)});
    test::CookInputs inputs(op);
    for (const char* toggle : {"Sendcapture", "Senddepence", "Sendlightconverse", "Sendwysiwyg"}) {
        inputs.parameters.setNumber(toggle, 1);
    }
    // Markers every 1600 samples, every 6400, and once a second.
    const LaserStream kinds[] = {{1600, 50}, {6400, 100}, {48000, 50}};

    uint64_t begin = 0;
    std::vector<Locked> seen;
    for (const CookStep& step : steps) {
        for (const auto& [name, value] : step.numbers) {
            inputs.parameters.setNumber(name, value);
        }
        host::ChopChannels chop;
        chop.sampleRate = step.rate;
        for (std::size_t s = 0; s < std::size(kinds); ++s) {
            kinds[s].addTo(chop, begin + 311 * s, step.samples, std::to_string(s));
        }
        begin += step.samples;
        seen.push_back(cookAndDigest(op, inputs, *sink, std::move(chop)));
    }
    expectLocked(seen, locked);
}

// Eight streams at 192 kHz from the first cook of a new node on, to all five targets: marker
// cuts of several lengths, colour delays both ways and fixed-size cuts of 20000 samples. The
// digests are those of the build before the senders sent their datagrams in batches (commit
// d7471a6, with this test added to it), per cook over all datagrams in the order sent.
TEST(DatagramLock, EveryDatagramOfManyStreamsAt192kHzStaysAsItWas) {
    const Locked locked[] = {
        {196, 0xE2CF6E73FB4877E5u},  {189, 0x2E1808872AE9B11Fu}, {164, 0x48DDA7A1B7DF1D35u},
        {2092, 0x70C75F94F5D065EAu}, {809, 0x87DCD55D5A881245u}, {882, 0x619B2D538AC7E027u},
    };
    const LaserStream kinds[] = {{6400, 100}, {1600, 50},  {12800, 200}, {192000, 100},
                                 {3200, 40},  {6400, 300}, {25600, 100}, {800, 30}};
    constexpr double kRate = 192000.0;
    constexpr uint64_t kSamples = 3200;

    auto sink = std::make_shared<qv::test::RecordingSink>();
    Glowscope op(nullptr, SenderEnvironment{sink, counting(0x85EBCA6Bu), counting(31u)});
    test::CookInputs inputs(op);
    for (const char* toggle : {"Sendcapture", "Senddepence", "Sendlightconverse", "Sendwysiwyg"}) {
        inputs.parameters.setNumber(toggle, 1);
    }
    const std::vector<std::pair<const char*, double>> changes[] = {
        {},
        {},
        {{"Colordelay", -0.2}},
        {{"Ignoremarkers", 1}, {"Nomarkerframesize", 20000}},
        {{"Ignoremarkers", 0}, {"Colordelay", 0.5}},
        {},
    };

    std::vector<Locked> seen;
    for (std::size_t cook = 0; cook < std::size(changes); ++cook) {
        for (const auto& [name, value] : changes[cook]) {
            inputs.parameters.setNumber(name, value);
        }
        host::ChopChannels chop;
        chop.sampleRate = kRate;
        for (std::size_t s = 0; s < std::size(kinds); ++s) {
            kinds[s].addTo(chop, 40000 + cook * kSamples + 1013 * s, kSamples,
                           s == 0 ? "" : std::to_string(s));
        }
        seen.push_back(cookAndDigest(op, inputs, *sink, std::move(chop)));
    }
    expectLocked(seen, locked);
}

}  // namespace
}  // namespace qv::glowscope
