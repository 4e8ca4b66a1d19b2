// The system timer's resolution: sleeps and waits of a few milliseconds keep their length
// only while a 1 ms resolution is requested. Requests are counted by the system.
#pragma once

namespace qv::platform {

void beginMillisecondTimer();
void endMillisecondTimer();

}  // namespace qv::platform
