// What reading an error from a controller's stream needs of an archive.
#pragma once

#include <cstdint>

#include "controller/system/a_string.h"

namespace hsdsp {

class ArchiveReader {
  public:
    // The next compact integer; missing input reads as 0.
    virtual std::int32_t ReadCompact() = 0;
    // The next counted text, keeping at most maximum characters and skipping the rest so the
    // stream stays in step; answers the length kept.
    virtual std::int32_t ReadAString(AString& text, std::int32_t maximum) = 0;
    // Sets the archive's own error unless it already holds one.
    virtual void SetError(const AString& text, std::int32_t code) = 0;

  protected:
    ~ArchiveReader() = default;
};

}  // namespace hsdsp
