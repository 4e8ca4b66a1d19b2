// Fails a test that leaves framework state behind: a task still running that it started, the
// SystemLock held, or a socket implementation still alive. Each is given a bounded time to
// settle first, since a task's end, a lock's release and a socket's close by the socket
// module's timers may trail the test's last step on another thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace hsdsp::testing {

class LeftoverListener : public ::testing::EmptyTestEventListener {
  public:
    // How long a test's leftovers may take to go away, in the steady clock's time.
    static constexpr std::chrono::milliseconds kSettle{2000};

    // Each test is checked against its start, and each suite (whose set-up and tear-down may
    // hold state across its tests) against the suite's start.
    void OnTestSuiteStart(const ::testing::TestSuite& suite) override;
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override;

    // The tasks that run now and were not running at the test's start (or that ran more
    // often), leaving out those that live as long as the process once started.
    static std::vector<std::string> NewTasks(const std::vector<std::string>& before,
                                             const std::vector<std::string>& now);

  private:
    struct State {
        std::vector<std::string> tasks;
        std::int32_t sockets = 0;
    };
    static State Now();
    // Fails the current test (or the suite, outside a test) for what is left since before.
    static void ExpectNothingLeftSince(const State& before, const char* what);

    State suiteStart_;
    State testStart_;
};

}  // namespace hsdsp::testing
