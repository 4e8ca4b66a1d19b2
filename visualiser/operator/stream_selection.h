// The Streamindices text: "*", single stream numbers and ranges, counted from 1.
#pragma once

#include <cstdint>
#include <set>
#include <string_view>

namespace qv::glowscope {

struct StreamSelection {
    std::set<int32_t> streams;  // 0-based stream numbers below the complete-stream count
    bool malformed = false;     // some word could not be read; the others still count
};

// completeCount is the number of complete streams; numbers beyond it are passed over.
StreamSelection parseStreamSelection(std::string_view text, int32_t completeCount);

}  // namespace qv::glowscope
