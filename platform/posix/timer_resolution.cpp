#include "platform/timer_resolution.h"

namespace qv::platform {

// POSIX timers already sleep to the millisecond.
void beginMillisecondTimer() {}
void endMillisecondTimer() {}

}  // namespace qv::platform
