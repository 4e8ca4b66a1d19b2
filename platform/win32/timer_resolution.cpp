#include "platform/timer_resolution.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <timeapi.h>

namespace qv::platform {

void beginMillisecondTimer() {
    timeBeginPeriod(1);
}
void endMillisecondTimer() {
    timeEndPeriod(1);
}

}  // namespace qv::platform
