// Dotted-quad texts of IPv4 addresses held as a*2^24 + b*2^16 + c*2^8 + d.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::fake_controller {

// Exactly four decimal numbers 0..255 separated by dots; nothing else.
std::optional<std::uint32_t> parseIpv4(std::string_view text);
std::string formatIpv4(std::uint32_t address);

}  // namespace qv::fake_controller
