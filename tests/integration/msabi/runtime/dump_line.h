// One line of the dump that the comparison with the stand-in host reads: "dump> " and the
// values, floats as the 8 hex digits of their bits, so that equal lines mean equal bits.
#pragma once

#include <stdint.h>

namespace qv::msabi {

class DumpLine {
  public:
    // Opens the line with printf-style text.
    explicit DumpLine(const char* format, ...);
    DumpLine(const DumpLine&) = delete;
    DumpLine& operator=(const DumpLine&) = delete;
    // Writes the line out.
    ~DumpLine();

    // " " and the text.
    DumpLine& text(const char* text);
    DumpLine& number(long long value);
    DumpLine& bits(float value);
    // The bytes as hex digits, no blanks.
    DumpLine& bytes(const uint8_t* data, int length);

  private:
    void append(const char* text, int length);

    static constexpr int kCapacity = 1 << 17;
    char* line_;
    int length_ = 0;
};

}  // namespace qv::msabi
