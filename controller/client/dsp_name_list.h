// One of the process-wide name lists that a list export fills and its GetNext export walks,
// with its one cursor. Callers are meant to use a list from one thread at a time; one that
// does not gets interleaved names, never a damaged list: a small lock of the list's own guards
// emptying, filling and walking it.
#pragma once

#include <cstdint>
#include <mutex>

#include "controller/system/a_string.h"
#include "controller/system/h_array.h"
#include "controller/system/h_array_iter.h"

namespace hsdsp {

class DspNameList {
  public:
    // Empties the list; the cursor goes to the end.
    void Clear();
    // The list becomes names, the cursor on the first one.
    void Fill(HArray<AString> names);

    // The name under the cursor into out (cut to capacity - 1 characters) and the cursor on
    // the next; true for a non-empty name. At the end, or at an empty name, out receives an
    // empty text and the result is false. A null out or a capacity below 1 writes nothing.
    bool GetNext(char* out, std::int32_t capacity);

  private:
    std::mutex lock_;
    HArray<AString> names_{0, 16};
    HArrayIter<AString> cursor_;
};

}  // namespace hsdsp
