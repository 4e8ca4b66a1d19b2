/*
 * Checks that a Result gives back the value or the error it was built with, and that reading the
 * side it does not hold ends the process with a message. The misuses sit in a table as callables,
 * and the death test runs them in child processes so that the test program itself survives.
 */
#include "platform/result.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using qv::Error;
using qv::Result;

TEST(Result, HandsOutWhatItHolds) {
    Result<std::string> value(std::string("picture"));
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, "picture");
    EXPECT_EQ(value->size(), 7u);

    const Result<std::string> failed(Error<>{5, "Index out of range!"});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code, 5);
    EXPECT_EQ(failed.error().text, "Index out of range!");

    const Result<void> failedVoid(Error<>{2, "gone"});
    EXPECT_EQ(failedVoid.error().text, "gone");
}

// Reading the side a Result does not hold would read another type's bytes; it stops instead,
// in release builds too.
TEST(ResultDeathTest, ReadingTheOtherSideStopsWithAMessage) {
    // This style runs the test program afresh for a death test instead of only forking, so threads
    // already running cannot upset the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        std::function<void()> misuse;
        // A regular expression matched against the child's standard error, hence the escaped
        // parentheses below.
        const char* message;
    } cases[] = {
        {"value of an error",
         [] {
             const Result<int> r(Error<>{1, "no"});
             std::printf("%d", r.value());
         },
         "value\\(\\) called on an error"},
        {"arrow of an error",
         [] {
             Result<std::string> r(Error<>{1, "no"});
             std::printf("%zu", r->size());
         },
         "value\\(\\) called on an error"},
        {"moved value of an error",
         [] {
             // Here value() is called on a temporary, while the first case calls it on a const
             // Result.
             std::string taken = Result<std::string>(Error<>{1, "no"}).value();
             std::printf("%s", taken.c_str());
         },
         "value\\(\\) called on an error"},
        {"error of a value",
         [] {
             const Result<int> r(3);
             std::printf("%s", r.error().text.c_str());
         },
         "error\\(\\) called on a value"},
        {"error of a void success",
         [] {
             // A default-constructed Result<void> is a success and so holds no error.
             const Result<void> r;
             std::printf("%s", r.error().text.c_str());
         },
         "error\\(\\) called on a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.misuse(), c.message);
    }
}

}  // namespace
