// The host's OP_Inputs of the 2020 generation.
#pragma once

#include "host/operator_inputs.h"
#include "host/v2020/chop_input.h"
#include "host/v2020/sdk.h"
#include "host/v2020/sop_input.h"
#include "host/v2020/top_input.h"

namespace qv::host::v2020 {

class Inputs : public InputsOf<Sdk> {
  public:
    using InputsOf<Sdk>::InputsOf;

    // Served at once, whichever download type is asked for; null for a record the host did
    // not hand out.
    void* getTOPDataInCPUMemory(const ::OP_TOPInput* top,
                                const OP_TOPInputDownloadOptions* options) const override {
        const TopInput* view = findTopView(top);
        if (!view || !options)
            return nullptr;
        return view->pixelsIn(options->cpuMemPixelType, options->verticalFlip);
    }
};

}  // namespace qv::host::v2020
