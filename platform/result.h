// The one error shape of the libraries and the platform layer: a value, or an error with a code
// and a text. Texts the host shows to its users are not errors of this kind; they stay the
// host's own.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "platform/fatal.h"

namespace qv {

// Why something failed. code is in the terms of whoever failed: an enum of its own, or the
// system's error number (errno, WSAGetLastError(), GetLastError()) where that is all there is,
// 0 when there is none. text says what failed in words, for people.
template <class Code = int>
struct Error {
    Code code{};
    std::string text;
};

template <class T, class Code = int>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error<Code> error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    // Only while ok(); anything else stops the process.
    T& value() & { return *valuePointer(); }
    const T& value() const& { return *valuePointer(); }
    T&& value() && { return std::move(*valuePointer()); }
    T* operator->() { return valuePointer(); }
    const T* operator->() const { return valuePointer(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Only while !ok(); anything else stops the process.
    const Error<Code>& error() const {
        const Error<Code>* error = std::get_if<1>(&state_);
        if (error == nullptr) {
            fatal("qv::Result::error() called on a value");
        }
        return *error;
    }

  private:
    T* valuePointer() { return checkedValue(state_); }
    const T* valuePointer() const { return checkedValue(state_); }

    template <class State>
    static auto* checkedValue(State& state) {
        auto* value = std::get_if<0>(&state);
        if (value == nullptr) {
            fatal("qv::Result::value() called on an error");
        }
        return value;
    }

    std::variant<T, Error<Code>> state_;
};

template <class Code>
class [[nodiscard]] Result<void, Code> {
  public:
    Result() = default;
    Result(Error<Code> error) : error_(std::move(error)) {}

    bool ok() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    // Only while !ok(); anything else stops the process.
    const Error<Code>& error() const {
        if (!error_.has_value()) {
            fatal("qv::Result::error() called on a value");
        }
        return *error_;
    }

  private:
    std::optional<Error<Code>> error_;
};

}  // namespace qv
