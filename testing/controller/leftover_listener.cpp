/*
 * Checks after each test and each suite that no task, open socket or hold on SystemLock outlasts
 * it. The start events store a snapshot of running task names and the live socket count, and the
 * matching end events compare the present state with it. Work that is still winding down gets up
 * to kSettle per check before a non-fatal failure is recorded.
 */
#include "testing/controller/leftover_listener.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "controller/system/li_socket_base.h"
#include "controller/system/system_lock.h"
#include "controller/system/task_registry.h"
#include "testing/platform/wait_until.h"

namespace hsdsp::testing {

namespace {

// Tasks that run from their first use to the process's exit: the socket module's timers and
// the clock's resync.
constexpr std::array<std::string_view, 2> kProcessTaskPrefixes = {"LSockWin: ",
                                                                  "GetSysTimeUs() resync"};

bool LivesAsLongAsTheProcess(const std::string& name) {
    return std::any_of(kProcessTaskPrefixes.begin(), kProcessTaskPrefixes.end(),
                       [&name](std::string_view prefix) { return name.starts_with(prefix); });
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "\"" : ", \"") + name + "\"";
    return text;
}

}  // namespace

// Compares the lists with duplicates counted: each name in now uses up one equal entry of the copy
// of before. With before {A} and now {A, A}, the second A finds no partner and is returned.
// Process-long tasks are left out, since their first use may fall inside any test.
std::vector<std::string> LeftoverListener::NewTasks(const std::vector<std::string>& before,
                                                    const std::vector<std::string>& now) {
    std::vector<std::string> remaining = before;
    std::vector<std::string> added;
    for (const std::string& name : now) {
        const auto found = std::find(remaining.begin(), remaining.end(), name);
        if (found != remaining.end())
            remaining.erase(found);
        else if (!LivesAsLongAsTheProcess(name))
            added.push_back(name);
    }
    return added;
}

LeftoverListener::State LeftoverListener::Now() {
    return {task_registry::RunningNames(), LiSocketBase::LiveCount()};
}

void LeftoverListener::OnTestSuiteStart(const ::testing::TestSuite&) {
    suiteStart_ = Now();
}

void LeftoverListener::OnTestStart(const ::testing::TestInfo&) {
    testStart_ = Now();
}

void LeftoverListener::OnTestEnd(const ::testing::TestInfo&) {
    ExpectNothingLeftSince(testStart_, "test");
}

// Catches what suite-level set-up leaves behind: that already exists when a test's own snapshot is
// taken, so the per-test check doesn't count it as new.
void LeftoverListener::OnTestSuiteEnd(const ::testing::TestSuite&) {
    ExpectNothingLeftSince(suiteStart_, "suite");
}

void LeftoverListener::ExpectNothingLeftSince(const State& before, const char* what) {
    // A hold by this thread is reported and dropped first, so that it neither affects the timed
    // attempt below nor carries over into the next test.
    if (SystemLock.IsHeldByMe()) {
        ADD_FAILURE() << "the " << what << " left SystemLock held by the main thread";
        SystemLock.UnlockAll();
    }
    // The socket module's timers take the lock for a moment every tick: it is free when this
    // thread gets it within the settle time.
    const bool lockFree = SystemLock.TimedLock(static_cast<std::int32_t>(kSettle.count())) > 0;
    // The lock was taken only to show that it is free; keeping it through the waits below would
    // block tasks that need it to finish.
    if (lockFree)
        SystemLock.Unlock();
    EXPECT_TRUE(lockFree) << "SystemLock was still held by another thread " << kSettle.count()
                          << " ms after the " << what;

    // Filled anew by each poll, so the check and its message use the last list seen.
    std::vector<std::string> tasks;
    qv::testing::waitUntil(
        [&] {
            tasks = NewTasks(before.tasks, task_registry::RunningNames());
            return tasks.empty();
        },
        kSettle);
    EXPECT_TRUE(tasks.empty()) << "the " << what << " left " << tasks.size() << " task(s) running "
                               << kSettle.count() << " ms after it: " << Joined(tasks);

    // Fewer sockets than before is fine: from 3, ending at 2 passes, while 4 is reported as 1 left
    // open.
    std::int32_t sockets = 0;
    qv::testing::waitUntil(
        [&] {
            sockets = LiSocketBase::LiveCount();
            return sockets <= before.sockets;
        },
        kSettle);
    EXPECT_LE(sockets, before.sockets) << "the " << what << " left " << sockets - before.sockets
                                       << " socket(s) open " << kSettle.count() << " ms after it";
}

}  // namespace hsdsp::testing
