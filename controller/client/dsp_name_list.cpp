/*
 * Hands out a stored list of names one call at a time; list and cursor change under the same lock.
 */
#include "controller/client/dsp_name_list.h"

#include <utility>

#include "controller/system/plain_text.h"

namespace hsdsp {

void DspNameList::Clear() {
    std::lock_guard hold(lock_);
    names_.RemoveAll();
    cursor_.Reset();
}

void DspNameList::Fill(HArray<AString> names) {
    std::lock_guard hold(lock_);
    names_ = std::move(names);
    // Taken after the move, so that the cursor walks the member and not the parameter.
    cursor_ = names_.Begin();
}

bool DspNameList::GetNext(char* out, std::int32_t capacity) {
    const bool writable = out != nullptr && capacity > 0;
    std::lock_guard hold(lock_);
    if (const AString* name = cursor_.Get()) {
        const AString text = *name;
        // Moved on before the length test, so an empty name ends this call but the next one goes
        // past it.
        cursor_.Next();
        if (text.GetLength() > 0) {
            if (writable) {
                StrCopyMax(text.GetText(), capacity - 1, out);
            }
            return true;
        }
    }
    if (writable) {
        out[0] = '\0';
    }
    return false;
}

}  // namespace hsdsp
