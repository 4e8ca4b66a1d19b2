// The one error shape of the libraries and the platform layer: a value, or an error with a code
// and a text. Texts the host shows to its users are not errors of this kind; they stay the
// host's own.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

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

    // Only while ok().
    T& value() & { return *std::get_if<0>(&state_); }
    const T& value() const& { return *std::get_if<0>(&state_); }
    T&& value() && { return std::move(*std::get_if<0>(&state_)); }
    T* operator->() { return std::get_if<0>(&state_); }
    const T* operator->() const { return std::get_if<0>(&state_); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Only while !ok().
    const Error<Code>& error() const { return *std::get_if<1>(&state_); }

  private:
    std::variant<T, Error<Code>> state_;
};

template <class Code>
class [[nodiscard]] Result<void, Code> {
  public:
    Result() = default;
    Result(Error<Code> error) : error_(std::move(error)) {}

    bool ok() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    // Only while !ok().
    const Error<Code>& error() const { return *error_; }

  private:
    std::optional<Error<Code>> error_;
};

}  // namespace qv
