// The byte stream under a typed archive: what moves bytes in and out, with no buffering.
#pragma once

#include <cstdint>

#include "controller/system/defines/l_bool.h"

namespace hsdsp {

class LArchiveImplementationInterface {
  public:
    virtual ~LArchiveImplementationInterface() = default;

    // Reads at least minimum and at most maximum bytes into buffer unless the stream fails;
    // answers the count read.
    virtual std::int32_t UnbufferedReadRaw(void* buffer, std::int32_t minimum,
                                           std::int32_t maximum) = 0;
    // Reads at least minimum and at most maximum bytes and throws them away; answers the count.
    virtual std::int32_t SkipRaw(std::int32_t minimum, std::int32_t maximum) = 0;
    // Answers the count of bytes written.
    virtual std::int32_t UnbufferedWriteRaw(const void* data, std::int32_t length) = 0;
    virtual LBool Close(LBool force) = 0;
    // Answers 0 in every archive of the framework.
    virtual std::int32_t Reserved() = 0;
    virtual LBool IsSeekable() = 0;
    // Answers the position after the move.
    virtual std::int32_t SeekRel(std::int32_t offset) = 0;

  protected:
    LArchiveImplementationInterface() = default;
    LArchiveImplementationInterface(const LArchiveImplementationInterface&) = default;
    LArchiveImplementationInterface& operator=(const LArchiveImplementationInterface&) = default;
};

}  // namespace hsdsp
