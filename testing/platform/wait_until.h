// Lets a test wait for another thread to get somewhere by watching what it does, not by sleeping
// for a guessed time, and never without end: a thread that never gets there fails the test.
#pragma once

#include <chrono>
#include <functional>

namespace qv::testing {

// Polls done until it holds or bound has passed; returns its last answer.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds bound = std::chrono::seconds(10));

}  // namespace qv::testing
