// The guard around every call that comes in from outside: a plug-in's or a library's exported
// entry points, and the host's calls into an operator. No exception may cross back into the
// caller, which may not be built by the same compiler or be C++ at all.
#pragma once

#include <exception>
#include <new>
#include <type_traits>
#include <utility>

namespace qv {

// What escaped the guarded call. what is the exception's own text while the report runs, or
// null for something that is no std::exception.
struct EntryFailure {
    bool outOfMemory = false;
    const char* what = nullptr;
};

namespace entry_guard_detail {

template <class Report>
void tell(Report& report, const EntryFailure& failure) noexcept {
    try {
        report(failure);
    } catch (...) {
    }
}

}  // namespace entry_guard_detail

// Runs body and returns what it returns. When it throws, report is told what escaped (anything
// report throws in turn is dropped) and the answer is the return type's default — false, null,
// zero — which the caller reads as a failure.
template <class Body, class Report>
std::invoke_result_t<Body&> guardEntry(Body&& body, Report&& report) noexcept {
    using Answer = std::invoke_result_t<Body&>;
    try {
        return body();
    } catch (const std::bad_alloc& e) {
        entry_guard_detail::tell(report, EntryFailure{true, e.what()});
    } catch (const std::exception& e) {
        entry_guard_detail::tell(report, EntryFailure{false, e.what()});
    } catch (...) {
        entry_guard_detail::tell(report, EntryFailure{});
    }
    if constexpr (!std::is_void_v<Answer>) {
        return Answer{};
    }
}

// The same for callers whose error path is the default answer alone.
template <class Body>
std::invoke_result_t<Body&> guardEntry(Body&& body) noexcept {
    return guardEntry(std::forward<Body>(body), [](const EntryFailure&) {});
}

}  // namespace qv
