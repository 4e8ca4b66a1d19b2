#include "platform/timer_resolution.h"

#include <timeapi.h>
#include <windows.h>

namespace qv::platform {

void beginMillisecondTimer() {
    timeBeginPeriod(1);
}
void endMillisecondTimer() {
    timeEndPeriod(1);
}

}  // namespace qv::platform
