#include "controller/system/h_array_read.h"

#include <algorithm>

namespace hsdsp {

void HArrayRead(LArchiveBase& archive, HArray<AString>& array) {
    const std::int32_t count = std::max(archive.ReadCompact(), 0);
    if (count <= kMaxReadArrayCount && array.SetSize(count)) {
        for (AString& text : array.Elements()) {
            // After a time-out every further item would wait out its own.
            if (archive.IsError()) {
                break;
            }
            archive >> text;
        }
        return;
    }
    archive.SetError("HArray: Out of memory!", 0);
    // The error is held from here on, so a stream that runs dry shows as a text that consumed
    // nothing.
    AString scratch;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t before = archive.GetPosition();
        archive >> scratch;
        if (archive.GetPosition() == before) {
            break;
        }
    }
}

}  // namespace hsdsp
