// A program that ThreadSanitizer must report, run by the tsan tier's expected-report tests:
// `race` touches one variable from two threads under two different locks, `inversion` takes two
// locks in both orders. Neither may pass unseen through the framework's own shared mutex.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "controller/system/l_mutex.h"
#include "controller/system/l_mutex_lock.h"

namespace {

using hsdsp::LMutex;
using hsdsp::LMutexLock;

int shared = 0;

void writeUnderFirstLock(LMutex& first) {
    LMutexLock held(first);
    shared = 1;
}

int readUnderSecondLock(LMutex& second) {
    LMutexLock held(second);
    return shared;
}

// The read follows the write in time, told by a relaxed flag that orders nothing for the
// sanitizer: only the two locks could, and they are not the same.
int race() {
    LMutex first;
    LMutex second;
    std::atomic<bool> written{false};
    std::thread writer([&] {
        writeUnderFirstLock(first);
        written.store(true, std::memory_order_relaxed);
    });
    while (!written.load(std::memory_order_relaxed))
        std::this_thread::yield();
    const int seen = readUnderSecondLock(second);
    writer.join();
    return seen == 1 ? 0 : 1;
}

void takeInOrder(LMutex& outer, LMutex& inner) {
    LMutexLock heldOuter(outer);
    LMutexLock heldInner(inner);
}

// One thread after the other, so the program never deadlocks; the orders still conflict.
int inversion() {
    LMutex a;
    LMutex b;
    std::thread(takeInOrder, std::ref(a), std::ref(b)).join();
    std::thread(takeInOrder, std::ref(b), std::ref(a)).join();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "race") == 0)
        return race();
    if (argc == 2 && std::strcmp(argv[1], "inversion") == 0)
        return inversion();
    std::fprintf(stderr, "usage: %s race|inversion\n", argv[0]);
    return 2;
}
