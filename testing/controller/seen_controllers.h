// What a copy of the table of controllers holds, as plain values that tests compare.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "controller/client/dsp_table.h"

namespace hsdsp::testing {

struct Seen {
    std::string name;
    std::uint32_t address;
    std::uint32_t info;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen);

// The table's copy, in table order.
std::vector<Seen> SeenControllers(DspTable& table);

}  // namespace hsdsp::testing
