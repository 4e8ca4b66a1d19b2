#include "controller/system/h_array_read.h"

#include <algorithm>

namespace hsdsp {

void HArrayRead(LArchiveBase& archive, HArray<AString>& array) {
    const std::int32_t count = std::max(archive.ReadCompact(), 0);
    const bool sized = count <= kMaxReadArrayCount && array.SetSize(count);
    if (!sized) {
        archive.SetError("HArray: Out of memory!", 0);
    }
    // Without room the texts still pass through one scratch text, so the stream stays in step.
    AString scratch;
    for (std::int32_t i = 0; i < count; ++i) {
        AString& text = sized ? array.Elements()[static_cast<std::size_t>(i)] : scratch;
        const std::int32_t before = archive.GetPosition();
        archive >> text;
        // A stream that ran dry gives nothing more: a dead peer must not cost one time-out per
        // text. An error held before (a damaged text, a format refused) does not stop the list.
        if (archive.GetPosition() == before) {
            break;
        }
    }
}

}  // namespace hsdsp
