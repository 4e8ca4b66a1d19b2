// The five visualiser programs' senders; each is no more than its datagram layout.
#pragma once

#include "visualiser/senders/datagram_layout.h"
#include "visualiser/senders/layout_sender.h"

namespace qv {

using QVGlimpseSender = LayoutSender<kQVGlimpseLayout>;
using LightConverseSender = LayoutSender<kLightConverseLayout>;
using DepenceSender = LayoutSender<kDepenceLayout>;
using CaptureSender = LayoutSender<kCaptureLayout>;
using WYSIWYGSender = LayoutSender<kWYSIWYGLayout>;

}  // namespace qv
