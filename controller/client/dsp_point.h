// A caller's picture point: the status, x, y and z words of a picture point in host order.
#pragma once

#include "formats/pic_words.h"

namespace hsdsp {

using DspPoint = qv::pic::PicPoint;

}  // namespace hsdsp
