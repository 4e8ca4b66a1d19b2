// The order of the name lists handed to callers.
#pragma once

#include "controller/system/a_string.h"
#include "controller/system/h_array.h"

namespace hsdsp {

// Ascending in natural order (digit runs by value, other characters without regard to case);
// equal names end in no fixed order.
void SortNamesNatural(HArray<AString>& names);

}  // namespace hsdsp
