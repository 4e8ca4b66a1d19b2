#include "controller/client/dsp_name_list.h"

#include "controller/system/plain_text.h"

namespace hsdsp {

void DspNameList::Clear() {
    names_.RemoveAll();
    cursor_.Reset();
}

bool DspNameList::GetNext(char* out, std::int32_t capacity) {
    const bool writable = out != nullptr && capacity > 0;
    if (const AString* name = cursor_.Get()) {
        const AString text = *name;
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
