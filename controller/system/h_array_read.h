// Reading an array of texts from an archive: a compact count, then the texts.
#pragma once

#include <cstdint>

#include "controller/system/a_string.h"
#include "controller/system/h_array.h"
#include "controller/system/l_archive_base.h"

namespace hsdsp {

// Most texts an array takes from a peer; a larger count is handled as a failed allocation.
inline constexpr std::int32_t kMaxReadArrayCount = 1 << 20;

// The outcome shows only in the archive's error. An array that cannot take the count gets the
// error "HArray: Out of memory!" and the texts are still read, so the stream stays in step.
void HArrayRead(LArchiveBase& archive, HArray<AString>& array);

}  // namespace hsdsp
