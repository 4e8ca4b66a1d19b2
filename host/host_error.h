// Failures of the stand-in host that a caller must see: loading, naming, typed values.
#pragma once

#include <stdexcept>
#include <string>

namespace qv::host {

class HostError : public std::runtime_error {
  public:
    explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qv::host
