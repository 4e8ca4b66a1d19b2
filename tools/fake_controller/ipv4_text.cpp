/*
 * Prints the four bytes from the highest down, without padding zeros: 0x7F000001 becomes
 * 127.0.0.1.
 */
#include "tools/fake_controller/ipv4_text.h"

namespace qv::fake_controller {

std::string formatIpv4(std::uint32_t address) {
    return std::to_string(address >> 24) + '.' + std::to_string(address >> 16 & 0xFF) + '.' +
           std::to_string(address >> 8 & 0xFF) + '.' + std::to_string(address & 0xFF);
}

}  // namespace qv::fake_controller
