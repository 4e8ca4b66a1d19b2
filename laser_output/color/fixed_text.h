#pragma once

#include <string>

namespace qv::laser {

// Fixed notation with the given number of decimals and always a '.' separator, whatever
// locale the host process has set ("nan", "inf" and "-inf" for non-finite values).
std::string formatFixed(double value, int decimals = 6);

}  // namespace qv::laser
