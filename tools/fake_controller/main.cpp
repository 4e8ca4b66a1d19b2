// fake_controller: a controller stand-in to try the client library against by hand.
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/stop_request.h"
#include "tools/fake_controller/cli_options.h"
#include "tools/fake_controller/fake_controller.h"
#include "tools/fake_controller/ipv4_text.h"

namespace {

// Prints one batch, all handshakes before all requests, so the output does not show how the two
// interleaved.
void printRecords(qv::fake_controller::FakeController::Records records) {
    using qv::fake_controller::formatIpv4;
    for (const auto& h : records.handshakes) {
        std::cout << "handshake from " << formatIpv4(h.peer);
        // The versions are absent while the client has not sent them; the line then ends after the
        // address.
        if (h.clientVersions)
            std::cout << ": client versions " << h.clientVersions->first << ", "
                      << h.clientVersions->second;
        std::cout << '\n';
    }
    for (const auto& request : records.requests)
        std::cout << describe(request) << '\n';
    std::cout.flush();
}

}  // namespace

// Exit status 2 means bad arguments, 1 a fake that could not start, 0 help or a normal end.
int main(int argc, char** argv) {
    namespace fc = qv::fake_controller;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto options = fc::parseCliOptions(arguments);
    if (!options) {
        std::cerr << "fake_controller: " << options.error().text << '\n' << fc::kCliUsage;
        return 2;
    }
    if (options->help) {
        std::cout << fc::kCliUsage;
        return 0;
    }
    fc::FakeController::Config config;
    config.name = options->name;
    config.address = options->address;
    fc::FakeController fake(config);
    // Before the ready line below: a script that waits for it may ask the fake to stop at once.
    qv::platform::catchStopRequests();
    if (const qv::Result<void> started = fake.start(); !started) {
        std::cerr << "fake_controller: " << started.error().text << '\n';
        return 1;
    }
    // std::endl flushes, so a script reading through a pipe gets this ready line at once. The
    // ports come from the started fake.
    std::cout << "fake controller \"" << config.name << "\" at " << fc::formatIpv4(config.address)
              << ": handshake port " << fake.handshakePort() << ", command port "
              << fake.commandPort() << ", discovery on UDP " << fc::kDiscoveryPort << std::endl;

    const auto started = std::chrono::steady_clock::now();
    // The 0 used without a time limit is not compared: the loop tests for a missing limit first.
    const auto runFor = std::chrono::duration<double>(options->seconds.value_or(0));
    while (!qv::platform::stopRequested() &&
           (!options->seconds || std::chrono::steady_clock::now() - started < runFor)) {
        // A stop request or the end of the time is noticed at the next pass, up to about 100 ms
        // late.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        printRecords(fake.takeRecords());
    }
    fake.stop();
    // Taken after stop, so that records made since the last pass are printed too.
    printRecords(fake.takeRecords());
    std::cout << "fake controller \"" << config.name << "\" stopped" << std::endl;
    return 0;
}
