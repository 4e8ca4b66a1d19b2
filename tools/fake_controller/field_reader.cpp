/*
 * Holds the reads that need a limit: text capped at 1 MiB, and numbers checked against 0..maximum.
 * A failed check marks the shared stream reader as failed, which ends list loops and makes the
 * request malformed.
 */
#include "tools/fake_controller/field_reader.h"

namespace qv::fake_controller {

namespace {

// Keeps a faulty client from making the fake allocate without limit.
constexpr std::size_t kMaxText = 1 << 20;

}  // namespace

void FieldReader::text(const char* name) {
    put(name, in_.text(kMaxText));
}

std::int64_t FieldReader::range(std::int64_t maximum) {
    const std::int64_t first = compact("first");
    const std::int64_t last = compact("last");
    // Both ends are already recorded here, so a refused request still shows them.
    if (first < 0 || last > maximum || last < first) {
        in_.fail("range " + std::to_string(first) + ".." + std::to_string(last) + " outside 0.." +
                 std::to_string(maximum));
        return 0;
    }
    // 62..63 counts 2.
    return in_.failed() ? 0 : last - first + 1;
}

bool FieldReader::bounded(const char* what, std::int64_t value, std::int64_t maximum) {
    if (value >= 0 && value <= maximum)
        return true;
    in_.fail(std::string(what) + " " + std::to_string(value) + " outside 0.." +
             std::to_string(maximum));
    return false;
}

}  // namespace qv::fake_controller
