/*
 * Checks that guardEntry() passes on a callable's answer, and turns whatever it throws into the
 * default value of the answer's type and one report. The first test walks a table of exceptions;
 * the second covers success, a report that itself throws, and a call without a report.
 */
#include "platform/entry_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

struct Escape {
    const char* name;
    std::function<void()> raise;
    bool outOfMemory;
    const char* what;  // null: nothing to read
};

TEST(EntryGuard, AnswersTheDefaultAndReportsWhatEscaped) {
    const Escape escapes[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, true, std::bad_alloc().what()},
        {"runtime_error", [] { throw std::runtime_error("disk gone"); }, false, "disk gone"},
        {"int", [] { throw 7; }, false, nullptr},
    };
    for (const Escape& escape : escapes) {
        SCOPED_TRACE(escape.name);
        int reports = 0;
        qv::EntryFailure seen;
        std::string seenText;
        const int* answer = qv::guardEntry(
            [&]() -> const int* {
                escape.raise();
                // Reached only if raise() does not throw; the non-null pointer would then tell an
                // ordinary answer from the nullptr default.
                static const int value = 1;
                return &value;
            },
            [&](const qv::EntryFailure& failure) {
                ++reports;
                seen = failure;
                // The text lives only while the report runs.
                seenText = failure.what != nullptr ? failure.what : "(none)";
            });
        EXPECT_EQ(answer, nullptr);
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(seen.outOfMemory, escape.outOfMemory);
        EXPECT_EQ(seenText, escape.what != nullptr ? escape.what : "(none)");
    }
}

TEST(EntryGuard, PassesTheAnswerThroughAndSwallowsAFailingReport) {
    EXPECT_EQ(qv::guardEntry([] { return 42; }, [](const qv::EntryFailure&) { FAIL(); }), 42);
    // Neither exception may leave guardEntry(), and the default for bool is false.
    EXPECT_FALSE(
        qv::guardEntry([]() -> bool { throw std::logic_error("inner"); },
                       [](const qv::EntryFailure&) { throw std::runtime_error("outer"); }));
    // Shows that the callable was entered before its exception was swallowed.
    bool ran = false;
    qv::guardEntry([&] {
        ran = true;
        throw 1;
    });
    EXPECT_TRUE(ran);
}

}  // namespace
