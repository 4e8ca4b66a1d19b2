// A UDP receiver bound to 127.0.0.1:PORT, drained until it is quiet: what a visualiser on this
// machine would receive.
#pragma once

#include <stdint.h>

namespace qv::msabi {

class LoopbackReceiver {
  public:
    static constexpr unsigned long kQuietMilliseconds = 200;
    static constexpr int kMaxPerDrain = 1000;

    // A failure when the port cannot be bound.
    bool open(uint16_t port);
    // Reads every datagram until none arrives for kQuietMilliseconds, hands each to `each` and
    // counts them and their bytes.
    void drain(void (*each)(const uint8_t* data, int length));
    void close();

    int datagrams() const { return datagrams_; }
    long long bytes() const { return bytes_; }
    int empty() const { return empty_; }

  private:
    uintptr_t socket_ = ~uintptr_t{0};
    int datagrams_ = 0;
    int empty_ = 0;
    long long bytes_ = 0;
};

}  // namespace qv::msabi
