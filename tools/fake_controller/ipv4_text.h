// Dotted-quad texts of IPv4 addresses held as a*2^24 + b*2^16 + c*2^8 + d; the platform's
// parseIpv4 reads them.
#pragma once

#include <cstdint>
#include <string>

namespace qv::fake_controller {

std::string formatIpv4(std::uint32_t address);

}  // namespace qv::fake_controller
