// One of the process-wide name lists that a list export fills and its GetNext export walks,
// with its one cursor. A list is used from one thread at a time.
#pragma once

#include <cstdint>

#include "controller/system/a_string.h"
#include "controller/system/h_array.h"
#include "controller/system/h_array_iter.h"

namespace hsdsp {

class DspNameList {
  public:
    // Empties the list; the cursor goes to the end.
    void Clear();
    HArray<AString>& Names() { return names_; }
    const HArray<AString>& Names() const { return names_; }
    // The cursor on the first name.
    void Rewind() { cursor_ = names_.Begin(); }
    // The cursor at the end.
    void ResetCursor() { cursor_.Reset(); }

    // The name under the cursor into out (cut to capacity - 1 characters) and the cursor on
    // the next; true for a non-empty name. At the end, or at an empty name, out receives an
    // empty text and the result is false. A null out or a capacity below 1 writes nothing.
    bool GetNext(char* out, std::int32_t capacity);

  private:
    HArray<AString> names_{0, 16};
    HArrayIter<AString> cursor_;
};

}  // namespace hsdsp
