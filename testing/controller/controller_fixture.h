// Fake controllers on loopback addresses of their own (127.0.16.x), each with its handshake on
// the controllers' fixed port, and a client that connects to them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "controller/client/l_dsp_dll_client.h"
#include "testing/controller/socket_module_environment.h"
#include "tools/fake_controller/fake_controller.h"

namespace hsdsp::testing {

namespace fc = qv::fake_controller;

// 127.0.16.n: away from the addresses other test programs give their controllers.
constexpr std::uint32_t ControllerAddress(std::uint32_t n) {
    return 0x7F001000U + n;
}

inline std::unique_ptr<fc::FakeController> StartFake(
    std::uint32_t address, fc::FakeController::HandshakeSettings handshake = {}) {
    fc::FakeController::Config config;
    config.name = "Stage " + std::to_string(address & 0xFF);
    config.address = address;
    config.handshakePort = 8204;
    config.discovery = false;
    config.handshake = handshake;
    auto fake = std::make_unique<fc::FakeController>(config);
    const qv::Result<void> started = fake->start();
    EXPECT_TRUE(started.ok()) << started.error().text;
    return fake;
}

// What the fake recorded, taken once every handshake it served has ended: the fake writes into
// a handshake's record until the client closes that connection.
inline fc::FakeController::Records Take(fc::FakeController& fake) {
    EXPECT_TRUE(fake.waitFor([](const fc::FakeController::Records& r) {
        for (const auto& handshake : r.handshakes) {
            if (!handshake.closedByClient) {
                return false;
            }
        }
        return true;
    }));
    return fake.takeRecords();
}

// One fake controller and a client connected to it.
class ControllerTest : public ::testing::Test {
  protected:
    static constexpr std::int32_t kTimeout = 100;

    void SetUp() override {
        fake = StartFake(ControllerAddress(1));
        const CError connected = client.Connect(ControllerAddress(1), kTimeout);
        ASSERT_FALSE(connected.IsError()) << connected.GetText().GetText();
    }
    // The requests the fake has received since the last call.
    std::vector<fc::RecordedRequest> TakeRequests() { return Take(*fake).requests; }

    std::unique_ptr<fc::FakeController> fake;
    LDspDllClient client;
};

}  // namespace hsdsp::testing
