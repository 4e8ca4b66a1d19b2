// The system's own message box behind showMessageBox, one implementation per OS. Internal to
// the platform layer.
#pragma once

#include "platform/message_box.h"

namespace qv::platform::message_box_calls {

MessageBoxAnswer showSystemMessageBox(const char* text, const char* caption, MessageBoxStyle style);

}  // namespace qv::platform::message_box_calls
